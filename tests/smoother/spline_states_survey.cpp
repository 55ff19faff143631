// spline_states_survey.cpp - the accuracy of the fitted spline's states in double, measured
// against the penalized Hermite regression at 1000 bits: per NORDER the largest error of each
// derivative relative to its largest magnitude over the points, and the largest relative error
// of either standard error, over data sets with and without close points (several seeds) and the
// search's range of t. Run by hand (FLEXFIT_BY_HAND_PROGRAMS=ON): spline_states_survey [seeds].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hermite_reference.h"
#include "smooth_fixture.h"
#include "smoother/fitted_spline/spline_states.h"
#include "spline_cases.h"

using namespace flexfit::smoother;

int main(int argc, char** argv) {
  const unsigned seeds = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 3;
  std::printf("%6s %6s %14s %14s %14s\n", "NORDER", "t", "derivatives", "se sampling",
              "se posterior");
  for (const int m : {2, 3, 4, 6, 10}) {
    for (const double t : {0.0, 0.75, 1.5, 3.0, 6.0, 12.0, 20.0}) {
      double worst_d = 0, worst_s = 0, worst_b = 0;
      for (unsigned seed = 1; seed <= seeds; ++seed) {
        for (const bool close : {false, true}) {
          const testing::Data d = testing::spline_data(40, close, seed);
          const std::vector<double> at = testing::points_between(d, close);
          const int n = d.n(), ne = static_cast<int>(at.size());
          const double spar = testing::spar_of_t(t, testing::scale_of(d, m));
          std::vector<double> work(spline_states_work_size(n, m));
          std::vector<double> ds(n * m), db(n), dsam(n), as(ne * m), ab(ne), asam(ne);
          for (int k = 0; k < m; ++k) {
            int ier = 0;
            spline_states(n, m, d.x, d.w, d.y, spar, k, at, ds, db, dsam, as, ab, asam, work, ier);
            if (ier != 0) {
              std::printf("NORDER %d t %g seed %u: ier %d\n", m, t, seed, ier);
              continue;
            }
            const reference::HermiteValues r =
                reference::hermite_reference(d.x, d.w, d.y, spar, m, k, at);
            double largest = 0, error = 0;
            for (int i = 0; i < n; ++i) {
              largest = std::max(largest, std::fabs(r.data_states[i * m + k]));
              error = std::max(error, std::fabs(ds[i * m + k] - r.data_states[i * m + k]));
            }
            for (int i = 0; i < ne; ++i) {
              largest = std::max(largest, std::fabs(r.at_states[i * m + k]));
              error = std::max(error, std::fabs(as[i * m + k] - r.at_states[i * m + k]));
            }
            worst_d = std::max(worst_d, error / largest);
            auto relative = [](double se, double variance) {
              return std::fabs(se / std::sqrt(variance) - 1);
            };
            for (int i = 0; i < n; ++i) {
              worst_s = std::max(worst_s, relative(dsam[i], r.data_sampling[i]));
              worst_b = std::max(worst_b, relative(db[i], r.data_bayes[i]));
            }
            for (int i = 0; i < ne; ++i) {
              worst_s = std::max(worst_s, relative(asam[i], r.at_sampling[i]));
              worst_b = std::max(worst_b, relative(ab[i], r.at_bayes[i]));
            }
          }
        }
      }
      std::printf("%6d %6.2f %14.2e %14.2e %14.2e\n", m, t, worst_d, worst_s, worst_b);
    }
  }
  return 0;
}
