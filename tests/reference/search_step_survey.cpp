// search_step_survey.cpp - how far apart in t the local minima of GCV and CV lie on data as users
// bring them, and which scan step finds the lowest one; and where the program's searches end.
//
// Mode "scan": for each data set (realistic_data.h, or sine_trend_data with OBSERVATIONS sineN)
// and NORDER, the program's double fits (SMOOTH, method 1) at t = k / 64 from the interpolation
// end (the first t below 0 where DF >= n - 1e-6 n, walking down) to the polynomial end (the first
// t where DF - NORDER <= 1e-6 NORDER, or 20). For GCV and CV it finds the dense scan's local
// minima (a point below its left neighbour and not above its right one, NaN being above every
// number), keeps those whose value is below the highest point between it and each neighbouring
// minimum by more than 1e-9 relative (so that rounding on a plateau makes none), and prints
//   seed n norder method | minima lowest_t closest_gap | h1/2 h1/4 h1/8 h1/16 h1/32
// closest_gap: the smallest distance in t between neighbouring minima (-1 with one minimum); h:
// how far above the dense scan's lowest point (relative) the lowest dense point is that lies in
// the bracket of a local minimum of the scan at that step (the dense points at its multiples;
// the step either side, one side at an end): 0 where that scan finds the lowest minimum.
// Mode "search": the program's searches from the default start, methods 2 (targets NORDER + 0.5
// and n - 0.5), 3 and 4, printing
//   seed n norder method target | ier t df criterion
// Run: search_step_survey MODE FIRST_SEED COUNT OBSERVATIONS "NORDERS". The "search" lines of
// two builds, compared by search_survey_table.py, say how often a change of the search changed
// its result (the README's figures: seeds 1 to 800 at 300 observations and 1 to 80 at 1000, NORDER
// 2 to 10).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "realistic_data.h"
#include "smoother/smooth.h"

namespace {

namespace ref = flexfit::reference;
namespace sm = flexfit::smoother;

struct Fitted {
  int ier = 0;
  double df = 0, gcv = 0, cv = 0, spar = 0;
};

// SMOOTH as the program calls it.
Fitted smooth(const ref::PointSet& s, int m, int method, double spar, double df) {
  const int n = s.n();
  std::vector<double> fitted(s.x.size()), leverages(s.x.size()), work(sm::smooth_work_size(n, m)),
      state(sm::state_space_work_size(n, 1, m));
  std::vector<sm::wide> area(sm::needs_wide_fit(m) ? sm::smooth_wide_size(n, m, 1) : 0);
  std::vector<sm::deep> deep_area(sm::needs_deep_fit(m) ? sm::smooth_deep_size(n, m, 1) : 0);
  sm::WideMark mark{};
  Fitted f;
  f.spar = spar;
  f.df = df;
  sm::SMOOTH(n, 1, m, s.x, s.w, s.y, fitted, leverages, f.gcv, f.cv, f.df, f.spar, n, work, method,
             0, f.ier, sm::SmoothArea{state, area, deep_area, mark});
  return f;
}

double spar_at(double scale, double t) {
  flexfit::math::Fault fault = flexfit::math::Fault::none;
  return sm::spar_of_search_variable(t, scale, fault);
}

double t_at(double scale, double spar) {
  flexfit::math::Fault fault = flexfit::math::Fault::none;
  return sm::search_variable_of(spar, scale, fault);
}

// a below b by more than 1e-9 relative; NaN is above every number.
bool lower(double a, double b) {
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b - 1e-9 * std::abs(b);
}

struct Point {
  double t, gcv, cv, df;
};

// The local minima of v (indices), as the opening says.
std::vector<int> minima_of(const std::vector<double>& v) {
  const int count = static_cast<int>(v.size());
  std::vector<int> raw;
  for (int k = 0; k < count; ++k) {
    if (std::isnan(v[k])) continue;
    const bool left = k == 0 || std::isnan(v[k - 1]) || v[k] < v[k - 1];
    const bool right = k == count - 1 || std::isnan(v[k + 1]) || v[k] <= v[k + 1];
    if (left && right) raw.push_back(k);
  }
  // Merge minima not separated by a significant rise: keep the lower of each such pair.
  std::vector<int> kept;
  for (int k : raw) {
    if (kept.empty()) {
      kept.push_back(k);
      continue;
    }
    const int j = kept.back();
    double peak = v[j];
    bool nan_between = false;
    for (int i = j; i <= k; ++i) {
      if (std::isnan(v[i]))
        nan_between = true;
      else
        peak = std::max(peak, v[i]);
    }
    const bool separate = nan_between || (lower(v[j], peak) && lower(v[k], peak));
    if (separate) {
      kept.push_back(k);
    } else if (v[k] < v[j]) {
      kept.back() = k;
    }
  }
  return kept;
}

// One fit in double at spar by the formulation the program takes there (formulation.h), the
// bands built once in work: the fit the search's scan makes.
Fitted fit_at(const ref::PointSet& s, int m, double spar, double reinsch_limit,
              std::vector<double>& work) {
  const int n = s.n();
  std::vector<double> fitted(s.x.size()), leverages(s.x.size());
  Fitted f;
  if (spar <= reinsch_limit) {
    sm::SMOOTHFIT<double, true>(n, 1, m, s.x, s.w, s.y, fitted, leverages, f.gcv, f.cv, f.df, spar,
                                work, f.ier);
    if (f.ier == 0) return f;
  }
  f.ier = 0;
  std::vector<double> state(sm::state_space_work_size(n, 1, m));
  sm::state_space_fit<double>(n, 1, m, s.x, s.w, s.y, spar, fitted, leverages, f.gcv, f.cv, f.df,
                              state, f.ier);
  return f;
}

void scan(const ref::PointSet& s, long seed, int m, double scale, std::vector<double>& work) {
  const int n = s.n();
  constexpr double kDense = 1.0 / 64;
  sm::tabulate_coefficients<double>(n, m, s.x, sm::coefficient_region<double>(work, n, m));
  const double reinsch_limit = sm::reinsch_limit_spar(scale);
  std::vector<Point> down, up;
  const auto at = [&](double t) {
    const Fitted f = fit_at(s, m, spar_at(scale, t), reinsch_limit, work);
    const double nan = std::nan("");
    return f.ier == 0 ? Point{t, f.gcv, f.cv, f.df} : Point{t, nan, nan, nan};
  };
  for (int k = 0;; --k) {
    const Point p = at(k * kDense);
    down.push_back(p);
    if (p.df >= n - 1e-6 * n || k * kDense <= -8) break;
  }
  for (int k = 1;; ++k) {
    const Point p = at(k * kDense);
    up.push_back(p);
    if (p.df - m <= 1e-6 * m || k * kDense >= 20) break;
  }
  std::vector<Point> line(down.rbegin(), down.rend());
  line.insert(line.end(), up.begin(), up.end());
  const int count = static_cast<int>(line.size());
  for (int method = 3; method <= 4; ++method) {
    std::vector<double> v;
    for (const Point& p : line) v.push_back(method == 3 ? p.gcv : p.cv);
    const std::vector<int> minima = minima_of(v);
    int lowest = -1;
    for (int k : minima)
      if (lowest < 0 || v[k] < v[lowest]) lowest = k;
    double gap = -1;
    for (std::size_t i = 1; i < minima.size(); ++i) {
      const double g = line[minima[i]].t - line[minima[i - 1]].t;
      if (gap < 0 || g < gap) gap = g;
    }
    std::printf("%ld %d %d %d | %zu %.4f %.4f |", seed, n, m, method, minima.size(),
                lowest < 0 ? -99.0 : line[lowest].t, gap);
    for (int stride : {32, 16, 8, 4, 2}) {
      // The coarse scan: the dense points at multiples of the step, within the line, with both
      // ends of the line as its ends.
      std::vector<int> idx;
      for (int k = 0; k < count; ++k) {
        const long dense_k = std::lround(line[k].t * 64);
        if (k == 0 || k == count - 1 || dense_k % stride == 0) idx.push_back(k);
      }
      std::vector<double> cv;
      for (int k : idx) cv.push_back(v[k]);
      // The lowest dense value inside the bracket of any of the coarse scan's minima.
      double reached = std::nan("");
      const int c = static_cast<int>(idx.size());
      for (int j = 0; j < c && lowest >= 0; ++j) {
        if (std::isnan(cv[j])) continue;
        const bool left = j == 0 || std::isnan(cv[j - 1]) || cv[j] < cv[j - 1];
        const bool right = j == c - 1 || std::isnan(cv[j + 1]) ||
                           (j == 0 ? cv[j] < cv[j + 1] : cv[j] <= cv[j + 1]);
        if (!(left && right)) continue;
        const int lo = idx[j == 0 ? 0 : j - 1], hi = idx[j == c - 1 ? c - 1 : j + 1];
        for (int i = lo; i <= hi; ++i)
          if (!std::isnan(v[i]) && !(v[i] >= reached)) reached = v[i];
      }
      const double excess = lowest < 0 ? 0 : (reached - v[lowest]) / std::abs(v[lowest]);
      std::printf(" %.2g", excess);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void searches(const ref::PointSet& s, long seed, int m, double scale) {
  const int n = s.n();
  struct Job {
    int method;
    double target;
  };
  const Job jobs[] = {{2, m + 0.5}, {2, n - 0.5}, {3, 0}, {4, 0}};
  for (const Job& j : jobs) {
    const Fitted f = smooth(s, m, j.method, 0, j.method == 2 ? j.target : n - 2.0);
    const double criterion = j.method == 2   ? (j.target - f.df) * (j.target - f.df)
                             : j.method == 3 ? f.gcv
                                             : f.cv;
    std::printf("%ld %d %d %d %.1f | %d %.9f %.10g %.12g\n", seed, n, m, j.method, j.target, f.ier,
                f.ier == 0 ? t_at(scale, f.spar) : -99.0, f.df, criterion);
  }
  std::fflush(stdout);
}

std::vector<int> orders_of(const char* text) {
  std::istringstream in(text);
  std::vector<int> v;
  for (int a; in >> a;) v.push_back(a);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: search_step_survey scan|search FIRST_SEED COUNT OBSERVATIONS "
                 "NORDERS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const long first = std::atol(argv[2]);
  const long count = std::atol(argv[3]);
  const std::string set_text = argv[4];
  const bool sine = set_text.rfind("sine", 0) == 0;
  const int observations = std::atoi(set_text.c_str() + (sine ? 4 : 0));
  for (long seed = first; seed < first + count; ++seed) {
    const ref::PointSet s =
        sine ? ref::sine_trend_data(static_cast<std::uint64_t>(seed), observations)
             : ref::realistic_data(static_cast<std::uint64_t>(seed), observations);
    const int n = s.n();
    for (int m : orders_of(argv[5])) {
      if (n <= 2 * m + 1) continue;
      std::vector<double> work(sm::smooth_work_size(n, m));
      sm::ROUGHBAND<double>(n, n - m, m, s.x, work, sm::exactly_equal_spacing(n, s.x));
      sm::PENALBAND<double>(n, m, s.x, s.w, work, sm::exactly_equal_spacing(n, s.x));
      const double scale = sm::spar_scale<double>(n, m, std::span<const double>(work));
      if (mode == "scan") {
        scan(s, seed, m, scale, work);
      } else {
        searches(s, seed, m, scale);
      }
    }
  }
  return 0;
}
