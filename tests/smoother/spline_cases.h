// spline_cases.h - the data and evaluation points the fitted spline's states are checked on.
#pragma once

#include <algorithm>
#include <vector>

#include "smooth_fixture.h"

namespace flexfit::smoother::testing {

// A wavy curve at uneven abscissae with unequal weights (as merged ties give), with, when
// `close`, a pair and a triple 1e-8 apart and a cluster of five points 1e-4 apart.
inline Data spline_data(int n, bool close, unsigned seed = 3) {
  Data d = noisy_data(n, seed);
  if (close) {
    d.x[10] = d.x[9] + 1e-8;
    d.x[21] = d.x[20] + 1e-8;
    d.x[22] = d.x[21] + 1e-8;
    for (int i = 1; i < 5; ++i) d.x[30 + i] = d.x[30] + i * 1e-4;
    // y steep across the close points, so that their derivatives are large
    d.y[10] += 0.2;
    d.y[22] -= 0.2;
  }
  return d;
}

// Evaluation points: inside gaps (the close ones included), next to data points, and beyond
// both ends near and far.
inline std::vector<double> points_between(const Data& d, bool close) {
  const double range = d.x.back() - d.x.front();
  std::vector<double> at = {d.x.front() - 0.3 * range,
                            d.x.front() - 1e-3,
                            0.5 * (d.x[0] + d.x[1]),
                            d.x[5] + 1e-6,
                            0.3 * d.x[14] + 0.7 * d.x[15],
                            d.x.back() + 0.05 * range,
                            d.x.back() + range};
  if (close) {
    at.push_back(d.x[9] + 0.5e-8);
    at.push_back(d.x[21] + 0.25e-8);
    at.push_back(d.x[32] + 0.5e-4);
  }
  std::sort(at.begin(), at.end());
  return at;
}

}  // namespace flexfit::smoother::testing
