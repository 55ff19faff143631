// observations_file.h - the raw observations of one Y column of a data file, for --data.
#pragma once

#include <vector>

#include "plot/command_line/plot_options.h"
#include "plot/picture/xy_point.h"

namespace flexfit::plot {

struct Observations {
  std::vector<XY> drawn;  // (X, Y column J), in file order
  int records = 0;        // complete records read, at most 1000
  bool cut = false;       // more records followed the 1000th; they are not used
};

// Reads `data.file` by the data file's record rules: each record is X and y_count Y values in
// free form (blanks or commas between values, possibly over several lines; a null value leaves
// 0), a record starts on a fresh line, an incomplete last record does not count, at most 1000
// records. Keeps (X, Y column `column`) where that Y exceeds missing_code + 1, or every record
// when there is no code. The file is opened read-only and never created; its name is taken as
// given. Throws PlotError, naming the file and the line, when it cannot be opened or read or a
// value cannot be read as a number.
Observations read_observations(const DataOverlay& data);

}  // namespace flexfit::plot
