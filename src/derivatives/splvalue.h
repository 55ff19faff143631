// SPLVALUE: value or derivative of a spline given by knots and B-spline coefficients.
#pragma once

#include <span>

namespace flexfit::derivatives {

// SPLVALUE: value at x of derivative jderiv (0 <= jderiv < k) of the spline of order k
// (k <= 20) with knots t[0..n+k) and B-spline coefficients bcoef[0..n). Meant for knot
// sequences whose last k knots are equal and for t[k-1] <= x <= t[n]; at t[n] it is the limit
// from the left, on an interior knot the piece on the right of it. For x outside that range the
// polynomial piece of the nearest end interval is extended, so no element outside the arrays
// is read. Uses FINDINTERVAL (and its remembered index).
double SPLVALUE(std::span<const double> t, std::span<const double> bcoef, int n, int k, double x,
                int jderiv);

// The interval SPLVALUE evaluates x from: its 1-based `i`, k <= i <= n, for the knots t of
// n + k values. Uses FINDINTERVAL (and its remembered index).
int splvalue_interval(std::span<const double> t, int n, int k, double x);

}  // namespace flexfit::derivatives
