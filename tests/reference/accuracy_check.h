// accuracy_check.h - one analysis as the dialogue runs it (SMOOTH, then FITDERIV of the fitted
// values through the same wide area), and the accuracy bounds it is held to against the 214-bit
// reference.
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

// SMOOTH with the given method (spar and df as entry values; force as in wide_area.h), then the
// derivative of order norder - 2 of its fitted values, as the dialogue asks for them.
Analysis analyse(const PointSet& s, int norder, int method, double spar, double df,
                 int force = smoother::kChooseByRule);

// The bounds: every fitted value within 1e-10 of the largest reference magnitude (or of the
// scale of Y where that is 0); every leverage, DF, GCV and CV within 1e-10 of its reference
// (NaN exactly where the reference is NaN); every derivative estimate within 1e-3 of the largest
// magnitude of the reference estimates, the reference derivative being that of the reference fit.
void expect_within_bounds(const PointSet& s, int norder, const Analysis& ours, const Fit& ref);

// The largest relative error of the fitted values against the reference, as above.
double fit_error(const PointSet& s, std::span<const double> fitted, const Fit& ref);

}  // namespace flexfit::reference
