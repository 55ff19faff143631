// hermite_reference.h - the smoothing spline, its derivatives and both kinds of variance, from
// the penalized regression in a piecewise Hermite basis at high precision: no filters.
//
// The unknowns are the derivatives 0..m-1 of the spline at every node (the data points and the
// evaluation points); between two nodes the spline is the polynomial of degree 2m - 1 they fix
// (the B-splines of order 2m with knots of multiplicity m at every node span the same space),
// and the penalty over the interval is the exact integral of its squared m-th derivative. The
// natural smoothing spline lies in this space, so it is the minimiser there too, and the
// Gaussian density exp(-penalty / 2) on the node values is the integrated Wiener prior's, so
// the inverse of the system's matrix is the posterior covariance at the nodes.
#pragma once

#include <span>
#include <vector>

namespace flexfit::smoother::reference {

// At every data point and evaluation point: the derivatives 0..m-1 (m values a point) and, for
// derivative k, the sampling variance sum_j a_j^2 w_j and the posterior variance, both per unit
// noise, rounded to double.
struct HermiteValues {
  std::vector<double> data_states, data_sampling, data_bayes;
  std::vector<double> at_states, at_sampling, at_bayes;
};

// The spline minimising sum (y_i - f(x_i))^2 / w_i + spar int (f^(m))^2 / ((m - 1)!)^2 (x
// strictly increasing, w > 0), evaluated at `at` (ascending, none equal to a data x), solved in
// `bits` bits. Variances at every data point and evaluation point.
HermiteValues hermite_reference(std::span<const double> x, std::span<const double> w,
                                std::span<const double> y, double spar, int m, int k,
                                std::span<const double> at, unsigned bits = 1000);

}  // namespace flexfit::smoother::reference
