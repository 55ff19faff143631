// plot_options_test.cpp - the command line: defaults, the orders it takes, what it refuses.
#include "plot/command_line/plot_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/reading/plot_error.h"

namespace flexfit::plot {
namespace {

// Feeds argument lists to parse_command_line and checks the options it returns or the PlotError it
// throws, along with the helpers that derive the output name, pick the picture format and quote
// text for messages. The tests go through parse, which builds an argv as main would receive it:
// program name first, null pointer last and not counted in argc. The pointers lead into the
// strings of args, so the program name has to be inserted before they are taken, and args must
// outlive the call.
Command parse(std::vector<std::string> args) {
  args.insert(args.begin(), "flexfit-plot");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(args.size()), argv.data());
}

// A dot counts as the start of an extension when it is in the last path component and not its
// first character. So "dir.v2/results" and ".results" get .png appended, while "r." has an empty
// extension that is replaced.
TEST(DefaultOutputName, ExtensionReplacedOrPngAppended) {
  const std::pair<const char*, const char*> cases[] = {
      {"growth.txt", "growth.png"},
      {"growth", "growth.png"},
      {"a/b.c.txt", "a/b.c.png"},
      {"dir.v2/results", "dir.v2/results.png"},
      {".results", ".results.png"},
      {"out/.results", "out/.results.png"},
      {"r.", "r.png"},
  };
  for (const auto& [results, png] : cases) EXPECT_EQ(default_output_name(results), png);
}

// The last extension of the last path component decides: "a.png.txt" and "a.png/b" have no known
// format, and ".png" is a name without an extension.
TEST(FormatOf, ByExtensionInAnyCase) {
  EXPECT_EQ(format_of("a.png"), PictureFormat::png);
  EXPECT_EQ(format_of("a.PNG"), PictureFormat::png);
  EXPECT_EQ(format_of("d.x/a.Svg"), PictureFormat::svg);
  EXPECT_EQ(format_of("a.pdf"), PictureFormat::pdf);
  for (const char* name : {"a.jpg", "png", "a.png/b", ".png", "a.png.txt"}) {
    EXPECT_EQ(format_of(name), std::nullopt) << name;
  }
}

// The output stays in the folder of the results file, while the title is the bare file name.
TEST(ParseCommandLine, Defaults) {
  const PlotOptions o = parse({"out/growth_curve.txt"}).options;
  EXPECT_EQ(o.results, "out/growth_curve.txt");
  EXPECT_EQ(o.output, "out/growth_curve.png");
  EXPECT_EQ(o.format, PictureFormat::png);
  EXPECT_EQ(o.size.width, 800);
  EXPECT_EQ(o.size.height, 600);
  EXPECT_EQ(o.title, "growth_curve.txt");
  EXPECT_EQ(o.xlabel, std::nullopt);
  EXPECT_EQ(o.ylabel, std::nullopt);
  EXPECT_EQ(o.data, std::nullopt);
  // The default size depends on the format, here taken from the output name: 800 by 600 for PNG, 8
  // by 6 for PDF.
  const PlotOptions pdf = parse({"r.txt", "-o", "r.pdf"}).options;
  EXPECT_EQ(pdf.size.width, 8);
  EXPECT_EQ(pdf.size.height, 6);
}

// The same options in three spellings: value as the next argument, after an equals sign, or
// attached to the short option as in "-op.svg".
TEST(ParseCommandLine, OptionsBeforeOrAfterTheResultsFile) {
  const std::vector<std::string> args[] = {
      {"r.txt", "-o", "p.svg", "--title", "", "--size", "640x480", "--xlabel", "age"},
      {"--output=p.svg", "--title=", "--size", "640x480", "r.txt", "--xlabel", "age"},
      {"-op.svg", "--title", "", "--size=640x480", "--xlabel", "age", "--", "r.txt"},
  };
  for (const auto& a : args) {
    SCOPED_TRACE(a[0]);
    const PlotOptions o = parse(a).options;
    EXPECT_EQ(o.results, "r.txt");
    EXPECT_EQ(o.output, "p.svg");
    EXPECT_EQ(o.format, PictureFormat::svg);
    // An empty title given by the user is kept, and does not fall back to the file name "r.txt".
    EXPECT_EQ(o.title, "");
    EXPECT_EQ(o.size.width, 640);
    EXPECT_EQ(o.size.height, 480);
    EXPECT_EQ(o.xlabel, "age");
  }
  // After "--" a leading dash no longer marks an option, so "-r.txt" is the results file.
  EXPECT_EQ(parse({"--", "-r.txt"}).options.results, "-r.txt");
}

// Ten is accepted both as the number of Y variables and as the column; the refusals below show 11
// turned down.
TEST(ParseCommandLine, DataOverlay) {
  const PlotOptions o =
      parse({"r.txt", "--data", "g.dat", "--yvars", "10", "--column", "10", "--missing", "-999D0"})
          .options;
  ASSERT_TRUE(o.data);
  EXPECT_EQ(o.data->file, "g.dat");
  EXPECT_EQ(o.data->y_count, 10);
  EXPECT_EQ(o.data->column, 10);
  // The exponent letter D is read like E, so "-999D0" is -999 times ten to the power 0.
  EXPECT_EQ(o.data->missing_code, -999.0);
  EXPECT_EQ(
      parse({"r.txt", "--data", "g", "--yvars", "1", "--column", "1"}).options.data->missing_code,
      std::nullopt);
}

// A fraction is accepted for a PDF, whereas the refusals include "800.5x600" for the default PNG.
TEST(ParseCommandLine, PdfSizesInInches) {
  const PlotOptions o = parse({"r.txt", "-o", "r.pdf", "--size", "8.5x11"}).options;
  EXPECT_EQ(o.size.width, 8.5);
  EXPECT_EQ(o.size.height, 11);
}

// The size "0x0" is refused on its own, yet "-h" in front of it still yields the help request.
TEST(ParseCommandLine, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(parse({"--help"}).request, Request::help);
  EXPECT_EQ(parse({"-h", "r.txt", "--size", "0x0"}).request, Request::help);
  EXPECT_EQ(parse({"--version"}).request, Request::version);
}

TEST(ParseCommandLine, Refusals) {
  // Each row pairs arguments with a part of the expected message, enough to tell which check
  // refused them. The column is bounded by --yvars: with 2 variables, column 3 is refused.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "no results file named"},
      {{"a.txt", "b.txt"}, "one results file at a time, not 'a.txt' and 'b.txt'"},
      {{"r.txt", "--colour"}, "unknown option '--colour'"},
      {{"r.txt", "--colour=red"}, "unknown option '--colour'"},
      {{"r.txt", "-x"}, "unknown option '-x'"},
      {{"r.txt", "--title"}, "option '--title' needs a value"},
      {{"r.txt", "-o"}, "option '-o' needs a value"},
      {{"r.txt", "-o", ""}, "-o names no file"},
      {{"r.txt", "-o", "|lp.png"}, "starts with '|'"},
      {{"|r.txt"}, "starts with '|'"},
      {{"r.txt", "-o", "r.jpg"}, "its extension must be .png, .svg or .pdf"},
      {{"r.txt", "--size", "0x600"}, "--size '0x600'"},
      {{"r.txt", "--size", "800x10001"}, "--size '800x10001'"},
      {{"r.txt", "--size", "800.5x600"}, "--size '800.5x600'"},
      {{"r.txt", "--size", "800x600x2"}, "--size '800x600x2'"},
      {{"r.txt", "--size", "+800x600"}, "--size '+800x600'"},
      {{"r.txt", "--size", "800"}, "--size '800'"},
      {{"r.txt", "-o", "r.pdf", "--size", "0x6"}, "a PDF takes WIDTHxHEIGHT in inches"},
      {{"r.txt", "-o", "r.pdf", "--size", "201x6"}, "a PDF takes WIDTHxHEIGHT in inches"},
      {{"r.txt", "-o", "r.pdf", "--size", "infx6"}, "a PDF takes WIDTHxHEIGHT in inches"},
      {{"r.txt", "--data", "g.dat"}, "--data needs --yvars and --column"},
      {{"r.txt", "--data", "g.dat", "--yvars", "2"}, "--data needs --yvars and --column"},
      {{"r.txt", "--yvars", "2"}, "which is missing"},
      {{"r.txt", "--missing", "-9"}, "which is missing"},
      {{"r.txt", "--data", "g", "--yvars", "0", "--column", "1"}, "--yvars '0'"},
      {{"r.txt", "--data", "g", "--yvars", "11", "--column", "1"}, "--yvars '11'"},
      {{"r.txt", "--data", "g", "--yvars", "2", "--column", "3"}, "--column '3'"},
      {{"r.txt", "--data", "g", "--yvars", "2", "--column", "1.0"}, "--column '1.0'"},
      {{"r.txt", "--data", "g", "--yvars", "2", "--column", "1", "--missing", "nan"},
       "--missing 'nan': not a number"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    try {
      parse(args);
      // Reached when parse did not throw. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const PlotError& e) {
      EXPECT_EQ(e.status(), kStatusUsage);
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// Newline, tab and carriage return become letter escapes, and byte 1 becomes a backslash with
// three octal digits.
TEST(Quoted, AMessageStaysOneLine) {
  EXPECT_EQ(quoted("a\nb\tc\rd\x01"), "'a\\nb\\tc\\rd\\001'");
}

}  // namespace
}  // namespace flexfit::plot
