// realistic_data.cpp - random data sets as users bring them.
#include "realistic_data.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "derivatives/ordering/sort_merge.h"

namespace flexfit::reference {
namespace {

// Uniform on [0, 1) from the top 53 bits: the same numbers with every standard library.
double uniform(std::mt19937_64& g) {
  return static_cast<double>(g() >> 11) * 0x1p-53;
}

double curve(int kind, double x) {
  switch (kind) {
    case 0:
      return std::sin(1.3 * x) + 0.3 * x;
    case 1:
      return std::exp(0.35 * x);
    case 2:
      return 0.2 * (x - 4.0) * (x - 4.0) - 1.0;
    default:
      return std::exp(-0.3 * x) * std::cos(2.5 * x);
  }
}

const char* kCurveNames[] = {"sine", "exponential", "parabola", "damped oscillation"};

}  // namespace

PointSet realistic_data(std::uint64_t seed, int observations) {
  std::mt19937_64 g(seed);
  const int kind = static_cast<int>(g() % 4);
  const double noise = 0.02 + 0.18 * uniform(g);
  const double tie_share = 0.15 * uniform(g);
  const double close_share = 0.1 * uniform(g);
  std::vector<double> x, y;
  while (static_cast<int>(x.size()) < observations) {
    const double u = uniform(g);
    if (!x.empty() && u < tie_share) {
      // Another observation at an X already taken.
      x.push_back(x[static_cast<std::size_t>(g() % x.size())]);
    } else if (!x.empty() && u < tie_share + close_share) {
      // A close neighbour: 1e-3 down to 1e-4 away.
      const double gap = std::pow(10.0, -3.0 - uniform(g));
      x.push_back(std::min(10.0, x[static_cast<std::size_t>(g() % x.size())] + gap));
    } else {
      x.push_back(10.0 * uniform(g));
    }
  }
  double lo = curve(kind, 0), hi = lo;
  for (int i = 1; i <= 100; ++i) {
    lo = std::min(lo, curve(kind, 0.1 * i));
    hi = std::max(hi, curve(kind, 0.1 * i));
  }
  for (double xi : x) {
    // A sum of uniforms for a bell-shaped noise, without a library distribution's own
    // algorithm.
    double e = 0;
    for (int k = 0; k < 4; ++k) e += uniform(g) - 0.5;
    y.push_back(curve(kind, xi) + noise * (hi - lo) * e);
  }

  const int count = static_cast<int>(x.size());
  std::vector<double> work(x.size());
  std::vector<int> index(x.size());
  derivatives::SORTXY(count, x, y, work, index);
  PointSet s;
  s.x.resize(x.size());
  s.y.resize(x.size());
  s.w.resize(x.size());
  s.counts.resize(x.size());
  int merged = 0;
  derivatives::MERGETIES(x, y, count, count, s.x, s.y, merged, s.w, s.counts);
  for (std::vector<double>* v : {&s.x, &s.y, &s.w, &s.counts})
    v->resize(static_cast<std::size_t>(merged));
  s.label = std::string(kCurveNames[kind]) + ", seed " + std::to_string(seed) + ", " +
            std::to_string(merged) + " points";
  return s;
}

PointSet sine_trend_data(std::uint64_t seed, int n) {
  std::mt19937_64 g(seed);
  PointSet s;
  s.x.resize(static_cast<std::size_t>(n));
  for (double& v : s.x) v = 10.0 * uniform(g);
  std::sort(s.x.begin(), s.x.end());
  s.x.erase(std::unique(s.x.begin(), s.x.end()), s.x.end());
  for (double xi : s.x) {
    // Box and Muller's normal deviate; 1 - u keeps the logarithm finite.
    const double u1 = 1.0 - uniform(g), u2 = uniform(g);
    const double e = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    s.y.push_back(std::sin(xi) + 0.3 * xi + 0.2 * e);
  }
  s.w.assign(s.x.size(), 1.0);
  s.counts.assign(s.x.size(), 1.0);
  s.label = "sine and trend, seed " + std::to_string(seed) + ", " + std::to_string(s.x.size()) +
            " points";
  return s;
}

}  // namespace flexfit::reference
