// conflimits.h - CONFLIMITS: confidence half-widths from the smoother and derivative operators.
#pragma once

#include <span>

#include "derivatives/conflimits_half_widths.h"
#include "derivatives/conflimits_storage.h"
#include "math/cancellation.h"
#include "math/domain_functions.h"

namespace flexfit::derivatives {

// How the interval step's rows came out: all formed; an operator that could not be formed (see
// below); or a row that no floating type the step has forms within its bound (the variances are
// then NaN, as for the other).
enum class RowsOutcome { formed, no_operators, beyond_precision };

// Steps 1 and 2 of the interval step for the current fit (its SPAR): v[j] = sum over i of
// A(j, i)^2 * w(i), the variance factor of estimate j, where A is the operator that turns
// responses into the reported estimates (the smoother matrix H at spar, followed for
// norder > 2 by the derivative estimate of order norder - 2) and w the variance factors of the
// responses. Row j of A is formed at once: z' = e_j' D by one solve with the transposed
// interpolation system (estimate_operator.h; z = e_j for norder 2), then A(j, .) = z' H =
// (W^-1 H W z)' by one application of the smoother matrix (state_space_smoother.h), whose
// accuracy does not depend on spar. spar = 0 is the data themselves (H = I).
// NaN for every point for a request SMOOTH refuses (n <= 2 norder + 1, norder outside 2..10),
// and when the operators cannot be formed (spar not a number or out of reach
// of the data's scale, a zero pivot of the interpolation system), or when `areas` do not serve
// n points at this norder, and when no type forms a row within its bound. n <= 0: nothing is
// written.
// Time grows as n^2 (n rows of O(n (m^2 + norder)) each); storage, in `areas`, as n.
// Preconditions: x strictly increasing; x, w and v hold n values.
// cancel, when given, is asked before every block of rows (math/cancellation.h).
RowsOutcome column_variances(std::span<const double> x, double spar, int n, int norder,
                             std::span<const double> w, std::span<double> v, ConfLimitsAreas& areas,
                             const math::Cancellation* cancel = nullptr);

// CONFLIMITS: half-widths hw[0..n) of the confidence intervals around the estimates of the
// current analysis (fitted values for norder = 2, derivatives of order norder - 2 above):
// hw = 0, then column_variances into areas.v at the current fit's spar, then form_half_widths
// with t.
//   x: merged abscissae, strictly increasing; w: their variance factors (1 / count);
//   spar: the SPAR of the current fit, whose operator the band describes;
//   cv: the cross-validation criterion of the current fit, the variance estimate of one
//       observation; t: the multiple of the standard error (a negative t gives negative
//       half-widths);
//   areas: made for at least n points and this norder.
// hw[j] is NaN when the operators cannot be formed, and NaN when cv is NaN. n <= 0: hw
// untouched. Writes nothing and reads nothing: the dialogue asks for t itself, between
// column_variances and form_half_widths.
RowsOutcome CONFLIMITS(std::span<const double> x, double spar, int n, int norder, double cv,
                       std::span<const double> w, double t, std::span<double> hw,
                       ConfLimitsAreas& areas, math::Fault& fault);

}  // namespace flexfit::derivatives
