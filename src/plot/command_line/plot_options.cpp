// plot_options.cpp - reading flexfit-plot's command line with getopt_long.
#include "plot/command_line/plot_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "plot/reading/plot_error.h"
#include "textio/input/free_form_reader.h"

namespace flexfit::plot {

namespace {

// The error texts below and the usage text write this 10 out by hand, and parse_size does the same
// with the two limits that follow, so a changed limit needs its messages changed too.
constexpr int kMaxYVariables = 10;
// Beyond 10000 pixels a side gnuplot's cairo canvas takes gigabytes; 200 inches is the
// largest page a PDF can describe.
constexpr int kMaxPixels = 10000;
constexpr double kMaxInches = 200.0;

// Codes of the options that have a long form only. They start at 256, above every character value,
// so none can be taken for 'o', 'h', ':', '?' or the code 1 that marks an operand.
enum OptionCode {
  kTitle = 256,
  kXlabel,
  kYlabel,
  kSize,
  kData,
  kYvars,
  kColumn,
  kMissing,
  kVersion,
};

// With a null flag pointer in each row, getopt_long returns the last field as its code. The row of
// zeros ends the table and must stay last.
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"title", required_argument, nullptr, kTitle},
    {"xlabel", required_argument, nullptr, kXlabel},
    {"ylabel", required_argument, nullptr, kYlabel},
    {"size", required_argument, nullptr, kSize},
    {"data", required_argument, nullptr, kData},
    {"yvars", required_argument, nullptr, kYvars},
    {"column", required_argument, nullptr, kColumn},
    {"missing", required_argument, nullptr, kMissing},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Since this never returns, parse_size may end without a return value, and checked may dereference
// an optional right after testing it.
[[noreturn]] void usage_error(const std::string& message) {
  throw PlotError(message + "; flexfit-plot --help shows the usage", kStatusUsage);
}

std::size_t basename_start(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where the extension's period stands, or npos. A name's leading period starts no extension.
std::size_t extension_start(std::string_view name) {
  // The period must lie beyond the first character of the last path component. In "run.1/out" the
  // component starts at 6 and the period stands at 3, so there is no extension; in ".png" both are
  // 0, with the same result.
  const std::size_t base = basename_start(name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= base) return std::string_view::npos;
  return dot;
}

// The whole text must be one decimal number: "10x" stops before the end, while an empty text, a
// leading space, a plus sign or a value too large for int also gives nullopt. "-5" does parse, and
// is left to the range test.
std::optional<int> whole_number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> inches(std::string_view text) {
  double value = 0;
  // The fixed format takes no exponent: "1e1" stops at the 'e' and is refused. from_chars does
  // read "inf" and "nan", and a NaN would pass both range comparisons, hence the isfinite test.
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0 || value > kMaxInches) {
    return std::nullopt;
  }
  return value;
}

PictureSize parse_size(std::string_view text, PictureFormat format) {
  // The cut is at the first 'x', so "8x6x2" leaves "6x2" as the height, which fails to parse. A
  // missing 'x' and a bad number on either side all fall through to the message for the format.
  const std::size_t x = text.find('x');
  if (x != std::string_view::npos) {
    const std::string_view w = text.substr(0, x);
    const std::string_view h = text.substr(x + 1);
    if (format == PictureFormat::pdf) {
      const auto wi = inches(w);
      const auto hi = inches(h);
      if (wi && hi) return {*wi, *hi};
    } else {
      const auto wp = whole_number(w, 1, kMaxPixels);
      const auto hp = whole_number(h, 1, kMaxPixels);
      if (wp && hp) return {static_cast<double>(*wp), static_cast<double>(*hp)};
    }
  }
  if (format == PictureFormat::pdf) {
    usage_error("--size " + quoted(text) + ": a PDF takes WIDTHxHEIGHT in inches, each above 0" +
                " and at most 200, such as 8x6 or 8.5x11");
  }
  usage_error("--size " + quoted(text) + ": PNG and SVG take WIDTHxHEIGHT in whole pixels" +
              " from 1 to 10000, such as 800x600");
}

// The raw texts of the options, checked against each other once all are read.
struct RawOptions {
  // An empty optional means the option was not given, which differs from one given with an empty
  // text. An option given twice keeps its last value, whereas operands pile up so that a second
  // one can be reported.
  std::vector<std::string> operands;
  std::optional<std::string> output, title, xlabel, ylabel, size, data, yvars, column, missing;
};

// The order of the steps matters: the output name settles the format, the format decides how
// --size is read and which default applies, and --yvars sets the upper limit for --column.
PlotOptions checked(const RawOptions& raw) {
  if (raw.operands.empty()) usage_error("no results file named");
  if (raw.operands.size() > 1) {
    usage_error("one results file at a time, not " + quoted(raw.operands[0]) + " and " +
                quoted(raw.operands[1]));
  }
  PlotOptions o;
  o.results = raw.operands[0];
  o.output = raw.output.value_or(default_output_name(o.results));
  // This test must come before the look at front(), which is undefined on an empty string.
  if (o.output.empty()) usage_error("-o names no file");
  // gnuplot would take such an output name as a command to run.
  if (o.output.front() == '|') {
    usage_error("output name " + quoted(o.output) + " starts with '|', which gnuplot would run");
  }
  const auto format = format_of(o.output);
  if (!format) {
    usage_error("output name " + quoted(o.output) +
                ": its extension must be .png, .svg or .pdf, which choose the format");
  }
  o.format = *format;
  o.size = raw.size                         ? parse_size(*raw.size, o.format)
           : o.format == PictureFormat::pdf ? PictureSize{8, 6}
                                            : PictureSize{800, 600};
  // The default title drops the directories but keeps the extension: "runs/a.txt" gives "a.txt". A
  // title given as '' stays empty.
  o.title = raw.title.value_or(o.results.substr(basename_start(o.results)));
  o.xlabel = raw.xlabel;
  o.ylabel = raw.ylabel;

  if (!raw.data) {
    if (raw.yvars || raw.column || raw.missing) {
      usage_error("--yvars, --column and --missing describe the file of --data, which is missing");
    }
    return o;
  }
  if (!raw.yvars || !raw.column) usage_error("--data needs --yvars and --column");
  DataOverlay d;
  d.file = *raw.data;
  const auto m = whole_number(*raw.yvars, 1, kMaxYVariables);
  if (!m) usage_error("--yvars " + quoted(*raw.yvars) + ": a whole number from 1 to 10");
  d.y_count = *m;
  // The limit is the count just read: with --yvars 3, column 3 is taken and column 4 refused.
  const auto j = whole_number(*raw.column, 1, d.y_count);
  if (!j) {
    usage_error("--column " + quoted(*raw.column) + ": a whole number from 1 to --yvars (" +
                std::to_string(d.y_count) + ")");
  }
  d.column = *j;
  if (raw.missing) {
    double code = 0;
    if (!textio::free_form_double(*raw.missing, code)) {
      usage_error("--missing " + quoted(*raw.missing) + ": not a number");
    }
    d.missing_code = code;
  }
  o.data = d;
  return o;
}

}  // namespace

std::string default_output_name(std::string_view results) {
  // Without an extension dot is npos, and substr then keeps the whole name: "runs/fit.txt" gives
  // "runs/fit.png", "fit" gives "fit.png".
  const std::size_t dot = extension_start(results);
  return std::string(results.substr(0, dot)) + ".png";
}

std::optional<PictureFormat> format_of(std::string_view output) {
  const std::size_t dot = extension_start(output);
  if (dot == std::string_view::npos) return std::nullopt;
  // A name ending in a period leaves an empty extension here, which matches none of the three.
  std::string ext(output.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "png") return PictureFormat::png;
  if (ext == "svg") return PictureFormat::svg;
  if (ext == "pdf") return PictureFormat::pdf;
  return std::nullopt;
}

// The loop only collects raw texts; checked judges them together afterwards, which is why the
// options may come in any order.
Command parse_command_line(int argc, char** argv) {
  RawOptions raw;
  Command command;
  optind = 0;  // glibc: start afresh, so the parser can be used more than once
  opterr = 0;  // the messages are ours
  // "-": operands come back in place as code 1, whatever POSIXLY_CORRECT says;
  // ":": a missing value is told apart from an unknown option.
  for (;;) {
    const int code = getopt_long(argc, argv, "-:o:h", kLongOptions, nullptr);
    if (code == -1) break;
    // When a long option is unknown or a value is missing, optind has already moved past the
    // element concerned, so the one before it is the text to quote.
    const std::string_view seen = argv[optind - 1];
    switch (code) {
      case 1:
        raw.operands.emplace_back(optarg);
        break;
      case 'o':
        raw.output = optarg;
        break;
      case kTitle:
        raw.title = optarg;
        break;
      case kXlabel:
        raw.xlabel = optarg;
        break;
      case kYlabel:
        raw.ylabel = optarg;
        break;
      case kSize:
        raw.size = optarg;
        break;
      case kData:
        raw.data = optarg;
        break;
      case kYvars:
        raw.yvars = optarg;
        break;
      case kColumn:
        raw.column = optarg;
        break;
      case kMissing:
        raw.missing = optarg;
        break;
      case 'h':
        // Reading goes on after this, so a later bad option still throws, and the last of --help
        // and --version wins.
        command.request = Request::help;
        break;
      case kVersion:
        command.request = Request::version;
        break;
      case ':':
        usage_error("option " + quoted(seen) + " needs a value");
      default:
        // An unknown short option leaves its character in optopt. An unknown long one leaves 0,
        // and is quoted without its value: "--foo=3" is reported as "--foo".
        if (optopt != 0) usage_error("unknown option " + quoted(std::string("-") + char(optopt)));
        usage_error("unknown option " + quoted(seen.substr(0, seen.find('='))));
    }
  }
  // Operands after "--" are not returned in place.
  for (int i = optind; i < argc; ++i) raw.operands.emplace_back(argv[i]);
  // Help and version skip checked, so they work with no results file named.
  if (command.request != Request::plot) return command;
  command.options = checked(raw);
  return command;
}

// The default sizes and ranges are repeated here by hand and must be kept in step with checked and
// parse_size.
std::string_view usage_text() {
  return R"(Usage: flexfit-plot RESULTS [options]
Draws a results file of flexfit as a picture with gnuplot: the merged points, the fitted
curve and its confidence band, or the estimated derivative with its band and a zero line.

Options:
  -o, --output FILE   the picture; .png, .svg or .pdf chooses the format
                      (default: RESULTS with the extension .png)
      --title TEXT    the title (default: the name of RESULTS; '' for none)
      --xlabel TEXT   the label of the X axis (default: X)
      --ylabel TEXT   the label of the Y axis (default: Y or DERIV)
      --size WxH      pixels for PNG and SVG (default 800x600),
                      inches for PDF (default 8x6)
      --data FILE     also draw the raw observations of this data file
      --yvars M       the number of Y columns in FILE (1 to 10)
      --column J      the Y column to draw (1 to M)
      --missing CODE  draw only values above CODE + 1 (default: every value)
  -h, --help          print this text
      --version       print the version

See flexfit-plot(1) for the details.
)";
}

}  // namespace flexfit::plot
