// conflimits_literal.h - the interval step done literally, one complete fit per point: the oracle.
#pragma once

#include <span>

#include "derivatives/conflimits_storage.h"
#include "math/domain_functions.h"
#include "smoother/wide_area.h"

namespace flexfit::derivatives {

// Steps 1 and 2 of the interval step, literally. For each point j (in order) the unit vector
// e_j goes through the whole chain: SMOOTH (NVAR 1, method 2, SPAR 0 before the call, largest
// DF n, re-use flag 0, the step's own work area) aimed at the df passed in, then, for
// norder > 2, FITDERIV of the result (derivative norder - 2 at x). That is column j of the
// operator A from the responses to the estimates, and it adds A(i, j)^2 * w(j) into every v[i]
// (conflimits_sums.h), so that v[i] = sum over j of A(i, j)^2 * w(j), in increasing j. For
// norder 2 with every w = 1 (A symmetric), v[j] is instead the sum, in increasing i, of the
// squares of column j.
//   df: in, the target of every internal fit; out, the DF reached by the last one (the target
//       itself when that fit was refused before fitting).
//   v: NaN everywhere when the fit or the derivative estimate of any column is rejected
//       (nonzero code): that column holds nothing that belongs to its point, and it enters
//       every row.
// Each point starts with its own error code at 0. n <= 0: nothing is fitted or written.
// The first point's fit chooses double or wide by the precision rule (or as force says), and
// every later point's fit is forced onto the same path. After a wide fit the derivative step
// runs wide too (FITDERIV continues from the unrounded fit).
// Works in areas.own (made for at least n points and this norder); v may be areas.own.v.
// Preconditions: x, w and v hold n values.
void column_variances_literal(std::span<const double> x, double& df, int n, int norder,
                              std::span<const double> w, std::span<double> v,
                              ConfLimitsAreas& areas, int force = smoother::kChooseByRule);

// CONFLIMITS done literally (the reference for the fast one in conflimits.h, with the same
// contract): hw[0..n) = 0, the sums of column_variances_literal, then the half-widths of
// form_half_widths.
void CONFLIMITS_LITERAL(std::span<const double> x, double& df, int n, int norder, double cv,
                        std::span<const double> w, double t, std::span<double> hw,
                        ConfLimitsAreas& areas, math::Fault& fault);

}  // namespace flexfit::derivatives
