// conflimits.h - CONFLIMITS: confidence half-widths from the smoother and derivative operators.
#pragma once

#include <span>

#include "derivatives/conflimits_half_widths.h"
#include "derivatives/conflimits_storage.h"
#include "math/domain_functions.h"
#include "smoother/wide_area.h"

namespace flexfit::derivatives {

// Steps 1 and 2 of the interval step, with the result of column_variances_literal
// (conflimits_literal.h) to the last bit: v[j] = sum over i of A(j, i)^2 * w(i), the variance
// factor of estimate j, where A is the operator that turns responses into the reported
// estimates (the smoother matrix H of a method-2 fit aimed at df, followed for norder > 2 by the
// derivative estimate of order norder - 2) and w the variance factors of the responses; for
// norder 2 with every w = 1 (H symmetric), the sum of squares of column j as it has always been
// formed (conflimits_sums.h). NaN for every point when the internal fit or its derivative
// estimate is rejected, or when `areas` do not serve n points at this norder. df: in, the
// target; out, the DF reached. n <= 0: nothing is fitted or written.
// Every internal search is the same search (it depends on df, x, w and norder, never on the
// unit response), so it runs once; the factor of its final SPAR and the interpolation system
// then serve every column, each formed by the same operations in the same order as there.
// The first point's fit chooses, by the smoother's precision rule, whether every column is formed
// in double or in wide (force: smoother::kForceDouble or kForceWide fixes it instead), the
// derivative step included; only the estimates are rounded, then summed in double.
// Time grows as n^2 (n columns of n rows each); storage, in `areas`, as n.
// Preconditions: x, w and v hold n values.
void column_variances(std::span<const double> x, double& df, int n, int norder,
                      std::span<const double> w, std::span<double> v, ConfLimitsAreas& areas,
                      int force = smoother::kChooseByRule);

// CONFLIMITS: half-widths hw[0..n) of the confidence intervals around the estimates of the
// current analysis (fitted values for norder = 2, derivatives of order norder - 2 above):
// hw = 0, then column_variances into areas.own.v, then form_half_widths with t.
//   x: merged abscissae, strictly increasing; w: their variance factors (1 / count);
//   df: in, the DF of the current fit, the target of every internal fit; out, the DF reached
//       by the last internal fit;
//   cv: the cross-validation criterion of the current fit, the variance estimate of one
//       observation; t: the multiple of the standard error (a negative t gives negative
//       half-widths);
//   areas: made for at least n points and this norder.
// hw[j] is NaN when the internal fits are rejected, and NaN when cv is NaN. n <= 0: no fit,
// hw untouched. Writes nothing and reads nothing: the dialogue asks for t itself, between
// column_variances (whose DF its prompt shows) and form_half_widths.
void CONFLIMITS(std::span<const double> x, double& df, int n, int norder, double cv,
                std::span<const double> w, double t, std::span<double> hw, ConfLimitsAreas& areas,
                math::Fault& fault);

}  // namespace flexfit::derivatives
