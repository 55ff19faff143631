// survey.cpp - measures double and wide fits and derivatives against the 214-bit reference.
//
// The evidence behind the precision rule (src/smoother/precision_rule.cpp). For each random
// data set (realistic_data.h), penalty order and search variable t it fits at
// SPAR = r * exp(K (6t - 2)) three ways (double, wide, 214 bits) and prints one line:
//   seed n norder t | ier_double ier_wide ier_ref | fit lev df gcv cv deriv (double) |
//   fit lev df gcv cv deriv (wide) | rule
// Errors are relative: fitted values and derivative estimates to their largest reference
// magnitude, leverages each to its own reference, DF, GCV and CV to theirs; -1 where a fit
// failed; rule is 1 where the precision rule keeps double.
// With TS = "search" it runs the GCV and CV searches instead (on the path the rule chooses) and
// prints "seed n norder method ier t" for each, t being the search variable returned.
// Run: precision_survey FIRST_SEED COUNT OBSERVATIONS "NORDERS" "TS", e.g.
//   precision_survey 1 100 300 "2 3 4 5 6 7 8 9 10" "0 0.5 1 1.5 2 2.5 3"
// (one process per core over disjoint seed ranges; the seeds of the committed survey are in
// the comment of precision_rule.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "derivatives/fitderiv.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smoother/precision_rule.h"
#include "smoother/smooth.h"

namespace {

using flexfit::reference::Real;
namespace sm = flexfit::smoother;

struct Errors {
  double fit = -1, lev = -1, df = -1, gcv = -1, cv = -1, deriv = -1;
};

double relative(double value, const Real& ref) {
  const Real diff = abs(Real(value) - ref);
  if (ref == 0) return diff == 0 ? 0.0 : static_cast<double>(diff);
  return static_cast<double>(diff / abs(ref));
}

// Largest |v - ref| over the largest |ref| (or over `floor` when that is larger).
double relative_to_largest(std::span<const double> v, std::span<const Real> ref, double floor) {
  Real big = floor;
  Real worst = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    big = std::max(big, abs(ref[i]));
    worst = std::max(worst, abs(Real(v[i]) - ref[i]));
  }
  return static_cast<double>(worst / big);
}

std::vector<double> parse(const char* text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double a; in >> a;) v.push_back(a);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: precision_survey FIRST_SEED COUNT OBSERVATIONS NORDERS TS\n");
    return 2;
  }
  const long first = std::atol(argv[1]);
  const long count = std::atol(argv[2]);
  const int observations = std::atoi(argv[3]);
  const std::vector<double> orders = parse(argv[4]);
  const bool searches = std::string(argv[5]) == "search";
  const std::vector<double> ts = searches ? std::vector<double>{} : parse(argv[5]);
  for (long seed = first; seed < first + count; ++seed) {
    const flexfit::reference::PointSet s =
        flexfit::reference::realistic_data(static_cast<std::uint64_t>(seed), observations);
    const int n = s.n();
    double yscale = 0;
    for (double v : s.y) yscale = std::max(yscale, std::abs(v));
    for (double order : orders) {
      const int m = static_cast<int>(order);
      if (n <= 2 * m + 1) continue;
      std::vector<double> work(static_cast<std::size_t>(
          std::max(sm::smooth_work_size(n, m), flexfit::derivatives::fitderiv_work_size(n, m))));
      std::vector<sm::wide> area(flexfit::derivatives::fitderiv_wide_size(n, m, 1));
      // The SPAR scale from the double bands, as the search computes it.
      sm::ROUGHBAND<double>(n, n - m, m, s.x, work, sm::equal_spacing_indicator(n, s.x));
      sm::PENALBAND<double>(n, m, s.x, s.w, work, sm::equal_spacing_indicator(n, s.x));
      const double scale = sm::spar_scale<double>(n, m, work);
      for (int method = 3; searches && method <= 4; ++method) {
        std::vector<double> fitted(s.x.size()), lev(s.x.size());
        double gcv = 0, cv = 0, df = n - 2.0, sp = 0;
        int ier = 0;
        sm::WideMark mark{};
        sm::SMOOTH(n, 1, m, s.x, s.w, s.y, fitted, lev, gcv, cv, df, sp, n, work, method, 0, ier,
                   area, mark);
        flexfit::math::Fault fault = flexfit::math::Fault::none;
        std::printf("%ld %d %d %d %d %.6f\n", seed, n, m, method, ier,
                    ier == 0 ? sm::search_variable_of(sp, scale, fault) : -1.0);
        std::fflush(stdout);
      }
      for (double t : ts) {
        const double spar = scale * std::exp(sm::kSparRate * (6 * t - 2));
        const flexfit::reference::Fit ref =
            flexfit::reference::smooth(s.x, s.w, s.y, m, 1, spar, 0);
        int ref_ier = ref.ier;
        std::vector<Real> ref_deriv;
        if (ref_ier == 0)
          ref_deriv = flexfit::reference::derivative(s.x, ref.fitted, m, m - 2, ref_ier);
        Errors e[2];
        int ier[2] = {0, 0};
        for (int path = 0; path < 2; ++path) {
          std::vector<double> fitted(s.x.size()), lev(s.x.size()), deriv(s.x.size());
          double gcv = 0, cv = 0, df = 0, sp = spar;
          sm::WideMark mark{};
          mark.force = path == 0 ? sm::kForceDouble : sm::kForceWide;
          sm::SMOOTH(n, 1, m, s.x, s.w, s.y, fitted, lev, gcv, cv, df, sp, n, work, 1, 0, ier[path],
                     area, mark);
          if (ier[path] != 0 || ref_ier != 0) continue;
          int dier = 0;
          flexfit::derivatives::FITDERIV(n, n, 1, m, m - 2, s.x, fitted, s.x, deriv, work, dier,
                                         area, mark);
          e[path].fit = relative_to_largest(fitted, ref.fitted, 0);
          e[path].lev = 0;
          for (int i = 0; i < n; ++i)
            e[path].lev = std::max(e[path].lev, relative(lev[i], ref.leverages[i]));
          e[path].df = relative(df, ref.df);
          e[path].gcv = relative(gcv, ref.gcv);
          e[path].cv = relative(cv, ref.cv);
          e[path].deriv = dier == 0 ? relative_to_largest(deriv, ref_deriv, 0) : -1;
        }
        std::printf(
            "%ld %d %d %.4f | %d %d %d | %.3g %.3g %.3g %.3g %.3g %.3g | %.3g %.3g %.3g %.3g %.3g "
            "%.3g | %d\n",
            seed, n, m, t, ier[0], ier[1], ref_ier, e[0].fit, e[0].lev, e[0].df, e[0].gcv, e[0].cv,
            e[0].deriv, e[1].fit, e[1].lev, e[1].df, e[1].gcv, e[1].cv, e[1].deriv,
            sm::double_serves(1, spar) ? 1 : 0);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
