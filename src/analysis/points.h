// points.h - observations made into the points the smoother takes: sorted, ties merged.
#pragma once

#include <span>
#include <vector>

namespace flexfit::analysis {

// Points in strictly ascending x, each with the mean response y of the observations merged into
// it (weighted by their precision weights, if any), the variance factor w of that mean (1 over
// the sum of those weights: 1 / count with unit weights) and the count of those observations.
struct Points {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> w;
  std::vector<double> counts;
  int n() const { return static_cast<int>(x.size()); }
};

// The observations (x[i], y[i]), in any order, with precision weights (empty: 1 each; otherwise
// one per observation): SORTXY orders them, then MERGETIES (or, with weights, its weighted form)
// merges equal x. The values must be fit for the smoother already: x and the weights finite, the
// weights positive, y not missing.
Points merge_observations(std::vector<double> x, std::vector<double> y,
                          std::span<const double> weights);

}  // namespace flexfit::analysis
