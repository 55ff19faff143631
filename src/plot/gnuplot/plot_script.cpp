// plot_script.cpp - terminal, texts, datablocks and the plot command of one picture.
#include "plot/gnuplot/plot_script.h"

#include <vector>

#include "plot/gnuplot/gnuplot_text.h"

namespace flexfit::plot {

namespace {

std::string terminal_line(const PlotOptions& o) {
  const std::string size = gnuplot_number(o.size.width) + "," + gnuplot_number(o.size.height);
  switch (o.format) {
    case PictureFormat::png:
      return "set terminal pngcairo size " + size + " noenhanced\n";
    case PictureFormat::svg:
      return "set terminal svg size " + size + " fixed noenhanced background rgb \"white\"\n";
    case PictureFormat::pdf:
      return "set terminal pdfcairo size " + size + " noenhanced\n";  // inches
  }
  return {};
}

void add_values(std::string& rows, std::initializer_list<double> values) {
  bool first = true;
  for (const double v : values) {
    if (!first) rows += ' ';
    rows += gnuplot_number(v);
    first = false;
  }
  rows += '\n';
}

void add_row(std::string& rows, const XY& p) {
  add_values(rows, {p.x, p.y});
}
void add_row(std::string& rows, const XLowUp& b) {
  add_values(rows, {b.x, b.lower, b.upper});
}

template <class Row>
std::string rows_of(const std::vector<Row>& run) {
  std::string rows;
  for (const Row& r : run) add_row(rows, r);
  return rows;
}

// Runs apart by a blank line, which gnuplot draws as a break in the line or band.
template <class Row>
std::string rows_of(const std::vector<std::vector<Row>>& runs) {
  std::string rows;
  for (const auto& run : runs) rows += (rows.empty() ? "" : "\n") + rows_of(run);
  return rows;
}

std::string datablock(const std::string& name, const std::string& rows) {
  return name + " << EOD\n" + rows + "EOD\n";
}

// Above this many markers of one kind they are drawn smaller, so that the band between them
// stays readable.
constexpr std::size_t kManyPoints = 200;

std::string marker_size(std::size_t count, const char* few, const char* many) {
  return count > kManyPoints ? many : few;
}

std::string label_line(const char* what, const std::string& text) {
  return std::string("set ") + what + " " + gnuplot_string(text) + " noenhanced\n";
}

}  // namespace

std::string plot_script(const PlotOptions& options, const PictureContent& content,
                        const std::string& output_path) {
  const PictureSeries& s = content.series;
  const bool curve = content.layout == ResultsLayout::curve;
  std::string script = "set encoding utf8\n";
  script += terminal_line(options);
  script += "set termoption noenhanced\n";
  script += "set output " + gnuplot_string(output_path) + "\n";
  script += label_line("title", options.title);
  script += label_line("xlabel", options.xlabel.value_or("X"));
  script += label_line("ylabel", options.ylabel.value_or(curve ? "Y" : "DERIV"));
  script += "set key below\nset grid lc rgb \"#b0b0b0\" lw 1 dt 3\n";
  // A margin inside the frame, so that no marker sits on the border.
  script += "set offsets graph 0.03, graph 0.03, graph 0.05, graph 0.05\n";

  std::vector<std::string> plots;
  auto plot = [&](const std::string& block, const std::string& how, const std::string& key) {
    plots.push_back(block + " " + how +
                    (key.empty() ? " notitle" : " title " + gnuplot_string(key)));
  };
  // Bottom to top: the band, the zero line, the raw observations, the merged points, and the
  // estimate last, so that no marker hides it however many points there are.
  if (!s.band.empty()) {
    script += datablock("$band", rows_of(s.band));
    plot("$band",
         "using 1:2:3 with filledcurves fc rgb \"#6baed6\" fs transparent solid 0.55 noborder",
         "LOWER to UPPER");
  }
  if (!s.zero_line.empty()) {
    script += datablock("$zero", rows_of(s.zero_line));
    plot("$zero", "using 1:2 with lines lw 1 dt 2 lc rgb \"#636363\"", "");
  }
  if (content.observations != nullptr && !content.observations->drawn.empty()) {
    const auto& drawn = content.observations->drawn;
    script += datablock("$observations", rows_of(drawn));
    plot("$observations",
         "using 1:2 with points pt 6 ps " + marker_size(drawn.size(), "1.4", "0.6") +
             " lc rgb \"#d95f0e\"",
         "observations of Y column " + std::to_string(content.column));
  }
  if (!s.points.empty()) {
    script += datablock("$points", rows_of(s.points));
    plot("$points",
         "using 1:2 with points pt 7 ps " + marker_size(s.points.size(), "0.8", "0.35") +
             " lc rgb \"black\"",
         "Y, the merged points");
  }
  if (!s.estimate.empty()) {
    script += datablock("$estimate", rows_of(s.estimate));
    plot("$estimate", "using 1:2 with lines lw 1.5 lc rgb \"#08306b\"",
         curve ? "PRED, the fitted curve" : "DERIV, the estimated derivative");
  }
  script += "plot ";
  for (std::size_t i = 0; i < plots.size(); ++i) script += (i == 0 ? "" : ", \\\n     ") + plots[i];
  script += "\nunset output\n";
  return script;
}

}  // namespace flexfit::plot
