// xy_point.h - one point of a picture, in the units of the data.
#pragma once

namespace flexfit::plot {

struct XY {
  double x = 0;
  double y = 0;
};

}  // namespace flexfit::plot
