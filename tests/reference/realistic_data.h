// realistic_data.h - random data sets as users bring them: uneven X with close pairs and ties,
// a smooth curve plus noise, merged into weighted points as the dialogue merges them.
//
// Every set comes from its seed alone (std::mt19937_64 with the uniform values formed from its
// bits), so the sets of a test or of the survey can be made again anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flexfit::reference {

struct PointSet {
  // merged: x strictly ascending, y the means, counts the observations behind each, w the
  // variance factors of the means (1 / count)
  std::vector<double> x, w, y, counts;
  std::string label;
  int n() const { return static_cast<int>(x.size()); }
};

// About `observations` observations of one of four curves (a sine, an exponential, a parabola,
// a damped oscillation) with x uniform on [0, 10], noise of 2 % to 20 % of the curve's range,
// some x repeated exactly (merged into points of up to 6 observations) and some pairs of x closer
// than 1e-3 (down to 1e-4), then sorted and merged.
PointSet realistic_data(std::uint64_t seed, int observations);

// n distinct points with x uniform on [0, 10] and y = sin x + 0.3 x plus normal noise of sd 0.2,
// unit weights: the set on which searches that stopped at the end of their range were measured.
PointSet sine_trend_data(std::uint64_t seed, int n);

}  // namespace flexfit::reference
