// intervals.cpp - the confidence-interval step: the one place that calls the interval routine.
#include "dialogue/intervals.h"

#include <cstddef>
#include <span>

#include "derivatives/conflimits.h"

namespace flexfit::dialogue {

void estimate_intervals(ProgramState& state) {
  const int n = state.points.n;
  const std::size_t count = static_cast<std::size_t>(n);
  derivatives::CONFLIMITS(std::span<const double>(state.points.x.data(), count), state.df, n,
                          state.norder, state.cv,
                          std::span<const double>(state.points.w.data(), count),
                          std::span<const double>(state.points.count.data(), count),
                          std::span<double>(state.results.half_widths.data(), count));
}

}  // namespace flexfit::dialogue
