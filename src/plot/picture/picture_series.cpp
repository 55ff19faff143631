// picture_series.cpp - the finite parts of a results table, and the band decision.
#include "plot/picture/picture_series.h"

#include <algorithm>
#include <cmath>

namespace flexfit::plot {

namespace {

// Appends `value` to the last run of `runs`, starting a new run after a gap.
template <class T>
void extend(std::vector<std::vector<T>>& runs, bool& gap, const T& value) {
  // A run is created only when a value arrives, so several missing rows in succession make one
  // break and no empty run. Values at X 1 and 2, a gap, then 4 give the runs {1, 2} and {4}.
  if (runs.empty() || gap) runs.emplace_back();
  runs.back().push_back(value);
  gap = false;
}

}  // namespace

PictureSeries picture_series(const ResultsTable& table) {
  PictureSeries s;
  bool estimate_gap = true;
  bool band_gap = true;
  bool band_differs = false;
  int with_estimate = 0;
  int without_limits = 0;
  double x_first = 0;
  double x_last = 0;
  // Collected aside, since only after the last row is it known whether the band differs from the
  // estimate anywhere.
  std::vector<std::vector<XLowUp>> band;
  for (const ResultsRow& r : table.rows) {
    if (!std::isfinite(r.x)) continue;
    if (std::isfinite(r.y)) s.points.push_back({r.x, r.y});
    if (!std::isfinite(r.estimate)) {
      // Without an estimate both the line and the band break here, though a finite Y has already
      // been added to the points.
      estimate_gap = band_gap = true;
      continue;
    }
    // The first row with an estimate sets both ends, so the initial 0 never enters the range.
    // Taking the least and largest X means that rows need not be sorted.
    x_first = with_estimate == 0 ? r.x : std::min(x_first, r.x);
    x_last = with_estimate == 0 ? r.x : std::max(x_last, r.x);
    ++with_estimate;
    extend(s.estimate, estimate_gap, XY{r.x, r.estimate});
    if (!std::isfinite(r.lower) || !std::isfinite(r.upper)) {
      ++without_limits;
      band_gap = true;
      continue;
    }
    band_differs = band_differs || r.lower != r.estimate || r.upper != r.estimate;
    extend(band, band_gap, XLowUp{r.x, r.lower, r.upper});
  }
  if (band_differs) s.band = std::move(band);
  if (table.layout == ResultsLayout::derivative && with_estimate > 0) {
    s.zero_line = {{x_first, 0.0}, {x_last, 0.0}};
  }
  // The second test matters when no row has an estimate: 0 equals 0, but there is no point to
  // report on.
  if (without_limits == with_estimate && with_estimate > 0) {
    s.notes.emplace_back(
        "no band drawn: LOWER and UPPER are nan at every point, so the results file holds no "
        "confidence limits");
  } else if (without_limits > 0) {
    s.notes.push_back("no band at " + std::to_string(without_limits) + " of " +
                      std::to_string(with_estimate) +
                      " points, where LOWER or UPPER is nan or infinite");
  }
  return s;
}

}  // namespace flexfit::plot
