// points.cpp - observations sorted by SORTXY and merged by MERGETIES or its weighted form.
#include "analysis/points.h"

#include <cstddef>

#include "derivatives/ordering/sort_merge.h"

namespace flexfit::analysis {

Points merge_observations(std::vector<double> x, std::vector<double> y,
                          std::span<const double> weights) {
  const int m = static_cast<int>(x.size());
  const std::size_t count = x.size();
  std::vector<int> order(count);
  // The heap sort is defined from two observations on; one is already in order.
  if (m >= 2) {
    std::vector<double> work(count);
    derivatives::SORTXY(m, x, y, work, order);
  } else if (m == 1) {
    order[0] = 0;
  }
  Points p;
  p.x.resize(count);
  p.y.resize(count);
  p.w.resize(count);
  p.counts.resize(count);
  int n = 0;
  if (weights.empty()) {
    derivatives::MERGETIES(x, y, m, m, p.x, p.y, n, p.w, p.counts);
  } else {
    std::vector<double> sorted(count);  // each weight moved with its observation
    for (std::size_t i = 0; i < count; ++i) {
      sorted[i] = weights[static_cast<std::size_t>(order[i])];
    }
    derivatives::merge_weighted_ties(x, y, sorted, m, p.x, p.y, n, p.w, p.counts);
  }
  const std::size_t nn = static_cast<std::size_t>(n);
  p.x.resize(nn);
  p.y.resize(nn);
  p.w.resize(nn);
  p.counts.resize(nn);
  return p;
}

}  // namespace flexfit::analysis
