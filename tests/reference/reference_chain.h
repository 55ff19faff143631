// reference_chain.h - the program's own fit, derivative and interval procedures at high precision.
//
// The smoother and derivative templates instantiated with an MPFR number: the same operations in
// the same order as the program, with every intermediate result good to the type's precision,
// so that what double or wide arithmetic loses shows against it. Only the minimiser of a search
// stays double, as in the program: its criteria come from these fits, rounded.
//
// The fit's system loses about 24 bits per unit of the search variable t past the start of its
// range (its conditioning grows with SPAR in any precision), so a reference at large t needs
// more bits: Real (214 bits) serves t <= 3; Real400 and Real500 serve beyond, and where the two
// agree the reference is good to the digits they share.
#pragma once

#include <boost/multiprecision/mpfr.hpp>
#include <span>
#include <vector>

#include "smoother/extended_search.h"

namespace flexfit::reference {

template <unsigned Digits10>
using RealOf = boost::multiprecision::number<boost::multiprecision::mpfr_float_backend<Digits10>,
                                             boost::multiprecision::et_off>;
using Real = RealOf<64>;      // 214 bits
using Real400 = RealOf<121>;  // 405 bits
using Real500 = RealOf<151>;  // 505 bits

// A SMOOTH call with one response column, at the precision of R. ier as SMOOTH returns it (the
// data are expected to pass its validation).
template <class R>
struct FitOf {
  std::vector<R> fitted, leverages;
  R gcv = 0, cv = 0, df = 0;
  double spar = 0;
  int ier = 0;
};
using Fit = FitOf<Real>;

// method 1 fits at spar; 2 searches for df; 3 and 4 minimise GCV and CV (spar > 0: the start).
// The search is the one on [1e-10, 3].
template <class R>
FitOf<R> smooth_at(std::span<const double> x, std::span<const double> w, std::span<const double> y,
                   int norder, int method, double spar, double df);

// Methods 2, 3 and 4 with the search over the whole line of t (extended_search.h), every trial a
// method-1 fit at the precision of R; end (when given) receives where it ended.
template <class R>
FitOf<R> search_at(std::span<const double> x, std::span<const double> w, std::span<const double> y,
                   int norder, int method, double spar, double df,
                   smoother::SearchOutcome* end = nullptr);

inline Fit smooth(std::span<const double> x, std::span<const double> w, std::span<const double> y,
                  int norder, int method, double spar, double df) {
  return smooth_at<Real>(x, w, y, norder, method, spar, df);
}

// FITDERIV of the fitted values at the abscissae themselves, order nderiv, spline order norder.
template <class R>
std::vector<R> derivative_at(std::span<const double> x, std::span<const R> values, int norder,
                             int nderiv, int& ier);

inline std::vector<Real> derivative(std::span<const double> x, std::span<const Real> values,
                                    int norder, int nderiv, int& ier) {
  return derivative_at<Real>(x, values, norder, nderiv, ier);
}

// The sums V(j) of the interval step at spar: sum over i of A(j, i)^2 w(i), A the operator from
// the responses to the estimates (the smoother matrix at spar, followed for norder > 2 by the
// derivative of order norder - 2), w the variance factors. Formed column by column, each unit
// column through the Reinsch system's factor and the derivative step at the precision of R:
// n^2 work.
template <class R>
std::vector<R> column_variances_at(std::span<const double> x, std::span<const double> w, int norder,
                                   double spar, int& ier);

}  // namespace flexfit::reference
