// svg_picture.h - what gnuplot's SVG picture holds: its frame, its plots by key text, its texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace flexfit::plot::testing {

struct SvgPoint {
  double x = 0;
  double y = 0;
};

struct SvgRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool holds(const SvgPoint& p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

// One plot of the plot command: gnuplot's group <g id="gnuplot_plot_N">, in the order drawn. Its
// key sample sits in the key below the frame; what lies inside the frame is the plot itself.
struct SvgPlot {
  std::string key;                              // the key text; "" for a plot without one
  std::vector<SvgPoint> markers;                // <use> translations
  std::vector<double> marker_scales;            // their scale factors, 1 where none is given
  std::vector<SvgPoint> vertices;               // of every <path>, in order
  std::vector<std::vector<SvgPoint>> polygons;  // <polygon> points
};

struct SvgPicture {
  std::string width, height;       // the attributes of <svg>
  SvgRect frame;                   // the plot's border
  std::vector<SvgPlot> plots;      // in document order, which is drawing order: later ones on top
  std::vector<std::string> texts;  // every <text>, in document order
};

// Parses the file with libxml2; fails the calling test (ADD_FAILURE) on a malformed picture.
SvgPicture read_svg(const std::filesystem::path& file);

// The plot whose key text is `key`, or nullptr.
const SvgPlot* plot_with_key(const SvgPicture& picture, const std::string& key);

// The points of `points` inside `frame`.
std::vector<SvgPoint> inside(const SvgRect& frame, const std::vector<SvgPoint>& points);

}  // namespace flexfit::plot::testing
