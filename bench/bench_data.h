// bench_data.h - the benchmarks' data set: x uniform on [0, 10], y = sin x + 0.3 x + noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace flexfit::bench {

// n points, ascending x, unit weights. The generator and the draws are fixed by the C++ standard,
// so every platform draws the same uniforms; sin, log and cos come from the C library, whose last
// bit may differ between machines, which no timing notices. compare_with_r.sh writes these very
// values to files for R (write_bench_data.cpp).
struct BenchData {
  std::vector<double> x, y, w;
  int size() const { return static_cast<int>(x.size()); }
};

inline constexpr std::uint64_t kBenchSeed = 20170917;
inline constexpr double kNoiseSd = 0.2;

// Uniform on [0, 1) from the top 53 bits of one draw: exact, and the same on every platform.
inline double uniform01(std::mt19937_64& g) {
  return static_cast<double>(g() >> 11) * 0x1.0p-53;
}

// Standard normal by Box-Muller (its cosine branch only, so each value costs two draws);
// 1 - u lies in (0, 1], which keeps the logarithm finite.
inline double standard_normal(std::mt19937_64& g) {
  const double u1 = 1.0 - uniform01(g);
  const double u2 = uniform01(g);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

// All n abscissae are drawn first and sorted, then one noise value per point in ascending x.
inline BenchData make_bench_data(int n, std::uint64_t seed = kBenchSeed) {
  std::mt19937_64 g(seed);
  BenchData d;
  d.x.resize(static_cast<std::size_t>(n));
  for (double& v : d.x) v = 10.0 * uniform01(g);
  std::sort(d.x.begin(), d.x.end());
  d.y.resize(d.x.size());
  for (std::size_t i = 0; i < d.x.size(); ++i) {
    d.y[i] = std::sin(d.x[i]) + 0.3 * d.x[i] + kNoiseSd * standard_normal(g);
  }
  d.w.assign(d.x.size(), 1.0);
  return d;
}

// The smoother takes distinct abscissae only (the program merges ties before it fits); two equal
// draws are possible in principle, so the benchmarks check rather than assume.
inline bool strictly_increasing(const std::vector<double>& x) {
  return std::adjacent_find(x.begin(), x.end(), [](double a, double b) { return !(a < b); }) ==
         x.end();
}

}  // namespace flexfit::bench
