// plot_options.h - the command line of flexfit-plot: what to draw, from which files, where to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace flexfit::plot {

enum class PictureFormat { png, svg, pdf };

// Pixels for PNG and SVG, inches for PDF.
struct PictureSize {
  double width = 0;
  double height = 0;
};

// --data, --yvars, --column and --missing: raw observations drawn over the curve.
struct DataOverlay {
  std::string file;
  int y_count = 0;                     // M: Y columns in the file
  int column = 0;                      // J: 1..M
  std::optional<double> missing_code;  // a value is drawn when it exceeds code + 1
};

struct PlotOptions {
  std::string results;
  std::string output;  // as given, or the default beside the results file
  PictureFormat format = PictureFormat::png;
  PictureSize size;
  // Texts drawn as typed; an empty text draws nothing. No title given: the results file's name.
  std::string title;
  std::optional<std::string> xlabel;  // none given: the layout's column name
  std::optional<std::string> ylabel;
  std::optional<DataOverlay> data;
};

enum class Request { plot, help, version };

struct Command {
  Request request = Request::plot;
  PlotOptions options;  // for Request::plot
};

// Reads argv (argv[0] is the program). Options and the one RESULTS argument may come in any
// order; "--" ends the options. Throws PlotError with kStatusUsage for anything it cannot take:
// an unknown option, a missing value, no or two RESULTS, an output name starting with '|' or
// without .png, .svg or .pdf, a size or number out of its range, --data without --yvars and
// --column or either of those (or --missing) without --data.
Command parse_command_line(int argc, char** argv);

// RESULTS with its extension replaced by .png, or .png appended when it has none.
std::string default_output_name(std::string_view results);

// The format named by the extension of `output` (any letter case), if it is one of the three.
std::optional<PictureFormat> format_of(std::string_view output);

// The text that --help prints.
std::string_view usage_text();

}  // namespace flexfit::plot
