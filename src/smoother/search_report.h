// search_report.h - how a SPAR search ended: at a minimum or at an end of the line, and the
// criterion's other local minima, for the caller who must judge a flat or ambiguous criterion.
#pragma once

#include <array>

#include "smoother/search_range.h"

namespace flexfit::smoother {

// Where along the line of t the returned fit lies.
enum class LineEnd {
  none,           // no search (method 1)
  minimum,        // a local minimum of the criterion (method 2: where DF meets the target)
  interpolation,  // the line's first point: the criterion is lowest at interpolation
  polynomial      // the line's last point: the criterion is lowest at the polynomial
};

// The most points a scan of the line can fit (search_range.h), and so the most local minima.
inline constexpr int kMaxScanPoints =
    static_cast<int>((kLineLast - kScanLowest) / kScanStepFine) + 1 + 1;

// One local minimum: its DF, criterion and SPAR.
struct ReportedMinimum {
  double df = 0;
  double criterion = 0;
  double spar = 0;
};

struct SearchReport {
  LineEnd end = LineEnd::none;
  int other_count = 0;  // other[0 .. other_count), lowest criterion first
  std::array<ReportedMinimum, kMaxScanPoints + 1> other{};
};

}  // namespace flexfit::smoother
