// plot_script.h - the gnuplot script that draws one picture, its data inline.
#pragma once

#include <string>

#include "plot/command_line/plot_options.h"
#include "plot/picture/observations_file.h"
#include "plot/picture/picture_series.h"
#include "plot/reading/results_file.h"

namespace flexfit::plot {

struct PictureContent {
  ResultsLayout layout = ResultsLayout::curve;
  PictureSeries series;
  const Observations* observations = nullptr;  // with --data
  int column = 0;                              // the data file's Y column drawn
};

// The whole script: terminal by format and size with enhanced text off, output to
// `output_path`, title and labels, the data as datablocks, one plot command, output closed.
// Every text (title, labels, key titles, the output path) is a gnuplot_string, so nothing of a
// user's text can run as a command or expand as a macro.
std::string plot_script(const PlotOptions& options, const PictureContent& content,
                        const std::string& output_path);

}  // namespace flexfit::plot
