// conflimits_literal.h - the interval step done literally, one complete fit per point: the oracle.
#pragma once

#include <span>

#include "math/domain_functions.h"

namespace flexfit::derivatives {

// Steps 1 and 2 of the interval step, literally. For each point j (in order) the unit vector
// e_j goes through the program's whole chain: SMOOTH (NVAR 1, method 1 at spar, largest DF n,
// re-use flag 0) and, for norder > 2, FITDERIV of the result (derivative norder - 2 at x),
// continuing from the fit in wide where SMOOTH made one. That is column j of the operator A
// from the responses to the estimates, and it adds A(i, j)^2 * w(j) into every v[i], in
// increasing j, so that v[i] = sum over j of A(i, j)^2 * w(j).
// v: NaN everywhere when the fit or the derivative estimate of any column is rejected (nonzero
// code): that column holds nothing that belongs to its point, and it enters every row.
// n <= 0: nothing is fitted or written. Preconditions: x, w and v hold n values.
void column_variances_literal(std::span<const double> x, double spar, int n, int norder,
                              std::span<const double> w, std::span<double> v);

// CONFLIMITS done literally (the reference for the program's, with the same contract):
// hw[0..n) = 0, the sums of column_variances_literal, then the half-widths of form_half_widths.
void CONFLIMITS_LITERAL(std::span<const double> x, double spar, int n, int norder, double cv,
                        std::span<const double> w, double t, std::span<double> hw,
                        math::Fault& fault);

}  // namespace flexfit::derivatives
