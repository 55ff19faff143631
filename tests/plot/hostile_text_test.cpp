// hostile_text_test.cpp - titles, labels and file names full of what gnuplot and a shell would
// act on: they draw as typed, name the files they name, and run nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plot_fixture.h"
#include "svg_picture.h"

namespace flexfit::plot::testing {
namespace {

namespace fs = std::filesystem;

// Commands for gnuplot's backquotes and for a shell, a macro, then every character that gnuplot
// or a shell acts on, and a line break. Running a command would leave a file X or Y in the
// folder; the lone backquote comes after the pair, so that the pair stays `touch X`.
const std::string kHostile = "`touch X` $(touch Y) @X ' \" \\ ; ` @ $ ^ _ { } &\nsecond line";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.push_back(text.substr(start, lf - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// True when the picture's texts hold `lines` one after another.
bool draws_lines(const SvgPicture& picture, const std::vector<std::string>& lines) {
  const auto& t = picture.texts;
  return std::search(t.begin(), t.end(), lines.begin(), lines.end()) != t.end();
}

using HostileTextTest = PlotTest;

TEST_F(HostileTextTest, TitlesLabelsAndNamesDrawAsTypedAndRunNothing) {
  run_example("session_intervals.txt", "growth_curve.txt");
  const std::string dir = "d" + kHostile;
  fs::create_directory(at(dir));
  const std::string results = dir + "/r" + kHostile + ".txt";
  fs::copy_file(at("growth_curve.txt"), at(results));
  const std::string title = "T" + kHostile;
  const std::string xlabel = "x" + kHostile;
  const std::string ylabel = "y" + kHostile;

  for (const char* extension : {".svg", ".png", ".pdf"}) {
    SCOPED_TRACE(extension);
    const std::string output = dir + "/o" + kHostile + extension;
    const ChildRun run =
        plot({results, "-o", output, "--title", title, "--xlabel", xlabel, "--ylabel", ylabel});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (run.status != 0) continue;  // and see below what it ran
    EXPECT_GT(fs::file_size(at(output)), 0u);
    if (std::string(extension) == ".svg") {
      const SvgPicture picture = read_svg(at(output));
      EXPECT_TRUE(draws_lines(picture, lines_of(title)));
      EXPECT_TRUE(draws_lines(picture, lines_of(xlabel)));
      EXPECT_TRUE(draws_lines(picture, lines_of(ylabel)));
    }
  }
  // Without --title the results file's own name is the title.
  const ChildRun run = plot({results, "-o", "default.svg"});
  EXPECT_EQ(run.status, 0) << run.err;
  if (run.status == 0) {
    EXPECT_TRUE(draws_lines(read_svg(at("default.svg")), lines_of("r" + kHostile + ".txt")));
  }

  // Only the three pictures, the default one and the copied results were written.
  std::size_t entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder())) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name, "X");
    EXPECT_NE(name, "Y");
    EXPECT_EQ(name.rfind(".flexfit-plot-", 0), std::string::npos) << "a temporary file is left";
    ++entries;
  }
  // examples, examples/growth.dat, growth.dat, growth_curve.txt, default.svg, the folder and the
  // four files in it.
  EXPECT_EQ(entries, 10u);
}

TEST_F(HostileTextTest, DefaultOutputBesideHostileResults) {
  run_example("session.txt", "growth_rate.txt");
  const std::string results = "r" + kHostile + ".txt";
  fs::copy_file(at("growth_rate.txt"), at(results));
  const ChildRun run = plot({results});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(at("r" + kHostile + ".png")), 0u);
  EXPECT_FALSE(fs::exists(at("X")));
  EXPECT_FALSE(fs::exists(at("Y")));
}

}  // namespace
}  // namespace flexfit::plot::testing
