// reference_chain.h - the program's own fit, derivative and interval procedures at 214 bits.
//
// The smoother and derivative templates instantiated with an MPFR number of 64 decimal digits:
// the same operations in the same order as the program, with every intermediate result good to
// 2^-214, so that what double or wide arithmetic loses shows against it. Only the minimiser of
// a search stays double, as in the program: its criteria come from these fits, rounded.
#pragma once

#include <boost/multiprecision/mpfr.hpp>
#include <span>
#include <vector>

namespace flexfit::reference {

using Real = boost::multiprecision::number<boost::multiprecision::mpfr_float_backend<64>,
                                           boost::multiprecision::et_off>;

// A SMOOTH call with one response column, at 214 bits. ier as SMOOTH returns it (the data are
// expected to pass its validation).
struct Fit {
  std::vector<Real> fitted, leverages;
  Real gcv = 0, cv = 0, df = 0;
  double spar = 0;
  int ier = 0;
};

// method 1 fits at spar; 2 searches for df; 3 and 4 minimise GCV and CV (spar > 0: the start).
Fit smooth(std::span<const double> x, std::span<const double> w, std::span<const double> y,
           int norder, int method, double spar, double df);

// FITDERIV of the fitted values at the abscissae themselves, order nderiv, spline order norder.
std::vector<Real> derivative(std::span<const double> x, std::span<const Real> values, int norder,
                             int nderiv, int& ier);

// The sums V(j) of the interval step: sum over i of A(j, i)^2 w(i), A the operator from the
// responses to the estimates (the smoother matrix of the method-2 fit aimed at df, followed for
// norder > 2 by the derivative of order norder - 2), w the variance factors; for the symmetric
// case (norder 2, every w = 1) the same numbers as the program's column sums. df: in the
// target, out the DF reached. Formed once from the search's SPAR, column by column; n^2 work at
// 214 bits.
std::vector<Real> column_variances(std::span<const double> x, std::span<const double> w, int norder,
                                   double& df, int& ier);

}  // namespace flexfit::reference
