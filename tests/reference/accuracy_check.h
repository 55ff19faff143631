// accuracy_check.h - one analysis as the dialogue runs it (SMOOTH, then FITDERIV of the fitted
// values through the same wide area), and the accuracy bounds it is held to against the
// high-precision reference.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "realistic_data.h"
#include "reference_chain.h"
#include "smoother/wide_area.h"

namespace flexfit::reference {

struct Analysis {
  std::vector<double> fitted, leverages, deriv;
  double gcv = 0, cv = 0, df = 0, spar = 0;
  int ier = 0, deriv_ier = 0;
  smoother::WideMark mark{};
};

// The SPAR scale r of the search for the data set and order, the SPAR of search variable t
// (r exp(K (6t - 2))), and the search variable of a SPAR.
double search_scale(const PointSet& s, int norder);
double spar_at(const PointSet& s, int norder, double t);
double t_of(const PointSet& s, int norder, double spar);

// SMOOTH with the given method (spar and df as entry values), then the derivative of order
// norder - 2 of its fitted values, as the dialogue asks for them.
Analysis analyse(const PointSet& s, int norder, int method, double spar, double df);

// The bounds: every fitted value within 1e-10 of the largest reference magnitude (or of the
// scale of Y where that is 0); every leverage within 1e-10 of its reference; DF, GCV and CV
// within 1e-10 relative (NaN exactly where the reference is NaN); every derivative estimate
// within 1e-3 of the largest magnitude of the reference estimates, the reference derivative
// being that of the reference fit.
template <class R>
void expect_within_bounds(const PointSet& s, int norder, const Analysis& ours, const FitOf<R>& ref);

// The largest relative error of the fitted values against the reference, as above.
template <class R>
double fit_error(const PointSet& s, std::span<const double> fitted, const FitOf<R>& ref);

}  // namespace flexfit::reference
