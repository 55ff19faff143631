// spline_states_test.cpp - the fitted spline's derivatives and standard errors from the two
// filters, against the penalized Hermite regression at 1000 bits, over the search's range of
// SPAR, on data with close pairs and triples, unequal weights and clusters.
#include "smoother/fitted_spline/spline_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hermite_reference.h"
#include "smooth_fixture.h"
#include "spline_cases.h"

namespace flexfit::smoother {
namespace {

using testing::Data;
using testing::points_between;
using testing::spline_data;

struct Case {
  int m;
  bool close;
};

class SplineStates : public ::testing::TestWithParam<Case> {};

// The search's range of t: near interpolation at its start, the polynomial at its far end.
constexpr double kSearchTs[] = {0.0, 0.75, 1.5, 3.0, 6.0, 12.0, 20.0};

TEST_P(SplineStates, MatchTheHermiteRegression) {
  const Case c = GetParam();
  const Data d = spline_data(40, c.close, 1);
  const std::vector<double> at = points_between(d, c.close);
  const int n = d.n(), m = c.m, ne = static_cast<int>(at.size());
  const double scale = testing::scale_of(d, m);
  std::vector<double> work(spline_states_work_size(n, m));
  std::vector<double> ds(n * m), db(n), dsam(n), as(ne * m), ab(ne), asam(ne);
  for (const double t : kSearchTs) {
    const double spar = testing::spar_of_t(t, scale);
    for (const int k : {0, m / 2, m - 1}) {
      SCOPED_TRACE("m " + std::to_string(m) + " t " + std::to_string(t) + " k " +
                   std::to_string(k));
      int ier = 0;
      spline_states(n, m, d.x, d.w, d.y, spar, k, at, ds, db, dsam, as, ab, asam, work, ier);
      ASSERT_EQ(ier, 0);
      const reference::HermiteValues r =
          reference::hermite_reference(d.x, d.w, d.y, spar, m, k, at);
      // Each derivative within 1e-9 of its largest magnitude over the points; at NORDER 10 next
      // to the polynomial the highest ones (1e-7 of the curve's size here, known to 2e-16 of it)
      // only within 5e-9, as the survey measures (spline_states_survey.cpp).
      if (k == 0) {
        for (int j = 0; j < m; ++j) {
          const double bound = m == 10 && t >= 12 && j >= 6 ? 5e-9 : 1e-9;
          double largest = 0;
          for (int i = 0; i < n; ++i)
            largest = std::max(largest, std::fabs(r.data_states[i * m + j]));
          for (int i = 0; i < ne; ++i)
            largest = std::max(largest, std::fabs(r.at_states[i * m + j]));
          for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(ds[i * m + j], r.data_states[i * m + j], bound * largest)
                << "derivative " << j << " at data point " << i;
          }
          for (int i = 0; i < ne; ++i) {
            EXPECT_NEAR(as[i * m + j], r.at_states[i * m + j], bound * largest)
                << "derivative " << j << " at " << at[i];
          }
        }
      }
      // Standard errors of both kinds within 1e-6 relative.
      auto expect_se = [&](double se, double variance, const char* kind, double where) {
        EXPECT_NEAR(se, std::sqrt(variance), 1e-6 * std::sqrt(variance)) << kind << " at " << where;
      };
      for (int i = 0; i < n; ++i) {
        expect_se(dsam[i], r.data_sampling[i], "sampling", d.x[i]);
        expect_se(db[i], r.data_bayes[i], "posterior", d.x[i]);
      }
      for (int i = 0; i < ne; ++i) {
        expect_se(asam[i], r.at_sampling[i], "sampling", at[i]);
        expect_se(ab[i], r.at_bayes[i], "posterior", at[i]);
      }
      // The data points asked for as evaluation points, without the data points' outputs and
      // with derivative k alone: the same values.
      std::vector<double> only(n), only_b(n), only_s(n);
      spline_states(n, m, d.x, d.w, d.y, spar, k, d.x, {}, {}, {}, only, only_b, only_s, work, ier);
      ASSERT_EQ(ier, 0);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(only[i], ds[i * m + k]) << i;
        EXPECT_EQ(only_b[i], db[i]) << i;
        EXPECT_EQ(only_s[i], dsam[i]) << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, SplineStates,
                         ::testing::Values(Case{2, false}, Case{2, true}, Case{3, false},
                                           Case{3, true}, Case{4, false}, Case{4, true},
                                           Case{6, false}, Case{6, true}, Case{10, false},
                                           Case{10, true}),
                         [](const auto& info) {
                           return "Norder" + std::to_string(info.param.m) +
                                  (info.param.close ? "Close" : "Spread");
                         });

}  // namespace
}  // namespace flexfit::smoother
