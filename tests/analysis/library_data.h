// library_data.h - data sets and checks for the tests of the library's calls.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "flexfit/flexfit.h"

namespace flexfit::testing {

struct Observations {
  std::vector<double> x, y;
};

// n observations of a wavy curve with deterministic scatter at uneven abscissae in scrambled
// order, every seventh a tie with the one before it; `seed` shifts the curve and the scatter.
inline Observations wavy(int n, unsigned seed) {
  Observations o;
  unsigned s = seed * 2654435761u + 1;
  for (int i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    const double u = static_cast<double>((s >> 8) & 0xFFFF) / 65536.0 - 0.5;
    const int k = (i * 7919) % n;  // scrambled order (7919 is prime)
    const double x = i % 7 == 6 ? o.x.back() : k + 0.3 * std::sin(1.7 * k + seed);
    o.x.push_back(x);
    o.y.push_back(std::sin(0.2 * x + seed) + 0.3 * u);
  }
  return o;
}

inline bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The message of what a call throws, which must be an Error of `kind`; empty if it throws nothing.
inline std::string error_of(const std::function<void()>& call, Error::Kind kind) {
  try {
    call();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), kind) << e.what();
    return e.what();
  }
  return "";
}

}  // namespace flexfit::testing
