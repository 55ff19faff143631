// state_space_survey.cpp - measures the state-space fit, in double and in wide, and the derivative
// step that follows it, against the reference (a program run by hand; the tests hold the bounds).
//
// For each data set, penalty order m and t on the grid 0, step, 2 step, ... up to the first t at
// which DF is within 1e-6 m of m, it fits at SPAR = r exp(K (6t - 2)) and prints one line:
//   kind seed n m t | ier_double ier_wide | fit lev df gcv cv (double) | fit lev df gcv cv
//   (wide) | deriv_double deriv_wide | reference_gap
// in the measure of the bounds (fitted values and derivative estimates to their largest reference
// magnitude, leverages absolute, DF, GCV, CV relative). The derivative is FITDERIV of order m - 2
// (spline order m) of the double-rounded fitted values, and of the wide ones in wide, against
// that of the reference fit. The reference (bands built for the abscissae as given) is 214 bits for
// t <= 3 and 405 bits beyond, where reference_gap is the largest difference, in the same measure,
// between 405 and 505 bits (-1 where not computed). Run: state_space_survey KIND FIRST_SEED COUNT
// OBSERVATIONS "NORDERS" STEP
//   KIND realistic (realistic_data.h), equal (gaps 1 +- 2e-5) or uniform (x uniform, no ties);
//   an optional FIRST_K starts the grid at FIRST_K * STEP (negative: below t = 0), e.g.
//   state_space_survey realistic 1 20 330 "2 3 4 5 6 7 8 9 10" 0.25
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "derivatives/estimates/fitderiv.h"
#include "state_space_check.h"
#include "state_space_reference.h"

namespace {

using namespace flexfit::smoother::testing;
namespace sm = flexfit::smoother;
namespace ref = flexfit::reference;

std::vector<int> parse(const char* text) {
  std::istringstream in(text);
  std::vector<int> v;
  for (int a; in >> a;) v.push_back(a);
  return v;
}

template <class F>
std::vector<F> derivative_of(const PointSet& s, const std::vector<F>& fitted, int m, int& ier) {
  const int n = s.n();
  std::vector<F> dy(s.x.size()),
      work(static_cast<std::size_t>(flexfit::derivatives::fitderiv_work_size(n, m)));
  flexfit::derivatives::FITDERIV<F>(n, n, 1, m, m - 2, s.x, fitted, s.x, dy, work, ier);
  return dy;
}

template <class R>
void line(const char* kind, long seed, const PointSet& s, int m, double t, double spar,
          const ref::FitOf<R>& reference, double gap) {
  const StateSpaceResult<double> d = state_space<double>(s, m, spar);
  const StateSpaceResult<sm::wide> w = state_space<sm::wide>(s, m, spar);
  FitErrors ed, ew;
  double deriv_d = -1, deriv_w = -1;
  if (reference.ier == 0) {
    int ier = 0;
    const std::vector<R> exact = ref::derivative_at<R>(s.x, reference.fitted, m, m - 2, ier);
    if (d.ier == 0) {
      ed = errors(d, reference);
      int dier = 0;
      const std::vector<double> dd = derivative_of(s, d.fitted, m, dier);
      if (ier == 0 && dier == 0) deriv_d = error_to_largest(dd, exact);
    }
    if (w.ier == 0) {
      ew = errors(w, reference);
      int dier = 0;
      const std::vector<sm::wide> dw = derivative_of(s, w.fitted, m, dier);
      if (ier == 0 && dier == 0) deriv_w = error_to_largest(dw, exact);
    }
  }
  std::printf(
      "%s %ld %d %d %.4f | %d %d | %.3g %.3g %.3g %.3g %.3g | %.3g %.3g %.3g %.3g %.3g | %.3g "
      "%.3g | %.3g\n",
      kind, seed, s.n(), m, t, d.ier, w.ier, ed.fit, ed.lev, ed.df, ed.gcv, ed.cv, ew.fit, ew.lev,
      ew.df, ew.gcv, ew.cv, deriv_d, deriv_w, gap);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(
        stderr,
        "usage: state_space_survey KIND FIRST_SEED COUNT OBSERVATIONS NORDERS STEP [FIRST_K]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const long first = std::atol(argv[2]), count = std::atol(argv[3]);
  const int observations = std::atoi(argv[4]);
  const std::vector<int> orders = parse(argv[5]);
  const double step = std::atof(argv[6]);
  const int first_k = argc > 7 ? std::atoi(argv[7]) : 0;
  for (long seed = first; seed < first + count; ++seed) {
    const std::uint64_t u = static_cast<std::uint64_t>(seed);
    const PointSet s = kind == "equal"     ? nearly_equal_data(u, observations)
                       : kind == "uniform" ? uniform_data(u, observations)
                                           : ref::realistic_data(u, observations);
    for (int m : orders) {
      if (s.n() < 2 * m + 2) continue;
      const double end = polynomial_end(s, m, step);
      for (int k = first_k; k * step <= end + 1e-9; ++k) {
        const double t = k * step;
        const double spar = spar_at(s, m, t);
        if (t <= 3) {
          line(kind.c_str(), seed, s, m, t, spar,
               exact_reference_at<ref::Real>(s.x, s.w, s.y, m, spar), -1);
        } else {
          const ref::FitOf<ref::Real400> r4 =
              exact_reference_at<ref::Real400>(s.x, s.w, s.y, m, spar);
          const ref::FitOf<ref::Real500> r5 =
              exact_reference_at<ref::Real500>(s.x, s.w, s.y, m, spar);
          const double gap = r4.ier == 0 && r5.ier == 0 ? reference_gap(r4, r5).worst() : -1;
          line(kind.c_str(), seed, s, m, t, spar, r4, gap);
        }
      }
    }
  }
  return 0;
}
