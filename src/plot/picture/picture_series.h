// picture_series.h - what the picture shows, taken from a results table: points, line, band.
#pragma once

#include <string>
#include <vector>

#include "plot/picture/xy_point.h"
#include "plot/reading/results_file.h"

namespace flexfit::plot {

struct XLowUp {
  double x = 0;
  double lower = 0;
  double upper = 0;
};

struct PictureSeries {
  std::vector<XY> points;                 // curve layout: (X, Y), the merged points
  std::vector<std::vector<XY>> estimate;  // (X, PRED or DERIV), cut where it is not finite
  std::vector<std::vector<XLowUp>> band;  // (X, LOWER, UPPER), cut where a limit is not finite
  std::vector<XY> zero_line;              // derivative layout: from the least to the largest X
  std::vector<std::string> notes;         // why (part of) the band is not drawn
};

// Only finite values are drawn. The band is drawn when, at some point with a finite estimate
// and finite limits, LOWER or UPPER differs from the estimate (a negative t value gives LOWER
// above UPPER: drawn too). Points whose estimate is finite but whose limits are not get no band,
// and a note says so.
PictureSeries picture_series(const ResultsTable& table);

}  // namespace flexfit::plot
