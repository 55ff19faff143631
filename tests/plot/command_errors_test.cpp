// command_errors_test.cpp - every way flexfit-plot refuses: one line on standard error, a
// nonzero status, and the folder (results, data and all) exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace flexfit::plot::testing {
namespace {

namespace fs = std::filesystem;

// Makes a folder with three results files, then runs flexfit-plot on a table of command lines that
// it must refuse. For each case the loop runs the preparation, takes a snapshot, runs the command
// and compares a second snapshot, so files the preparation makes count as there before. The cases
// share one folder and run in table order: what one prepares is still there for those after it. A
// second test covers the two requests that succeed without a results file, help and version.
class CommandErrorsTest : public PlotTest {
 public:
  // Runs before each test of the class. The cases rely on what the three files hold:
  // growth_curve.txt a fitted curve with five columns, growth_rate.txt a derivative with four, and
  // rejected.txt a fit whose every DERIV is nan.
  void SetUp() override {
    PlotTest::SetUp();
    run_example("session.txt", "growth_rate.txt");
    run_example("session_intervals.txt", "growth_curve.txt");
    run_flexfit(growth_session(8, std::nullopt, "rejected.txt"), "rejected.txt");
  }

  // The first `count` lines of a results file.
  std::string head(const std::string& name, int count) const {
    // Each step moves `end` just past the next LF, so the text keeps its last line end and a case
    // can append a line of its own. `count` must not exceed the number of lines: a find that fails
    // gives npos, and adding 1 wraps it to 0, back to the start of the file.
    const std::string bytes = file_bytes(at(name));
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = bytes.find('\n', end) + 1;
    return bytes.substr(0, end);
  }

  // A stand-in gnuplot in fake/ that runs `body` (a shell script).
  void fake_gnuplot(const std::string& body) const {
    // Does not fail when the folder is there already, which matters because two cases call this in
    // the same folder.
    fs::create_directories(at("fake"));
    write("fake/gnuplot", "#!/bin/sh\n" + body + "\n");
    // Without the execute permission the script could not be started as a program.
    fs::permissions(at("fake/gnuplot"), fs::perms::owner_all);
  }
};

using Environment = std::map<std::string, std::string>;

// One refused command line with what it needs and what it must give. `prepare` receives the
// fixture as an argument, so the table can be built from plain lambdas that call its public
// members.
struct ErrorCase {
  const char* what;
  std::function<void(const CommandErrorsTest&)> prepare;  // may be empty
  Environment env;
  std::vector<std::string> args;
  // In this table 1 goes with trouble found in the files or in the gnuplot run, and 2 with a
  // command line that cannot be used, which includes --data given with the results of a
  // derivative.
  int status;
  const char* message;  // a part of the one line on standard error
};

// A new case that prepares a file should choose a name no earlier case has used: copy_file,
// create_symlink and create_hard_link throw when the target exists, and that would end the whole
// test.
TEST_F(CommandErrorsTest, EachFailureIsOneLineAndWritesNothing) {
  using T = CommandErrorsTest;
  // The folder fake/ stands in front of the inherited PATH, so its gnuplot is found before an
  // installed one, while the script can still find cat. PATH must be set when the tests run, as
  // getenv's result is used directly.
  const Environment fake_first = {{"PATH", at("fake").string() + ":" + std::getenv("PATH")}};
  const std::vector<std::string> data = {"--data", "growth.dat", "--yvars", "2", "--column", "1"};
  // Takes the arguments by value and puts the data options after them, so `data` stays unchanged
  // for the next case that uses it.
  auto with_data = [&](std::vector<std::string> args) {
    args.insert(args.end(), data.begin(), data.end());
    return args;
  };
  const ErrorCase cases[] = {
      {"missing results", {}, {}, {"nothere.txt"}, 1, "cannot open 'nothere.txt': No such file"},
      {"results is a folder", {}, {}, {"examples"}, 1, "cannot read 'examples': Is a directory"},
      {"a data file as results", {}, {}, {"growth.dat"}, 1, "'growth.dat' is not a results file"},
      {"an empty file",
       [](const T& t) { t.write("empty.txt", ""); },
       {},
       {"empty.txt"},
       1,
       "'empty.txt' is not a results file"},
      {"a field that is no number",
       [](const T& t) {
         // Header and two points. The last three characters before the final CR LF are replaced by
         // three others, so the line keeps its length and only its last number is spoilt. With
         // five fields of 24 columns that one spans 4 * 24 + 1 = 97 to 5 * 24 = 120, the columns
         // in the message.
         std::string bytes = t.head("growth_curve.txt", 3);
         bytes.replace(bytes.rfind("\r\n") - 3, 3, "abc");
         t.write("bad.txt", bytes);
       },
       {},
       {"bad.txt"},
       1,
       "'bad.txt', line 3, columns 97-120: not a number"},
      {"a free-form line",
       [](const T& t) { t.write("free.txt", t.head("growth_curve.txt", 1) + "1 2 3 4 5\r\n"); },
       {},
       {"free.txt"},
       1,
       "'free.txt', line 2: not a line of 24-column numbers"},
      {"the column count changes",
       [](const T& t) {
         const std::string rate = t.head("growth_rate.txt", 2);
         t.write("mixed.txt", t.head("growth_curve.txt", 2) + rate.substr(rate.find('\n') + 1));
       },
       {},
       {"mixed.txt"},
       1,
       "'mixed.txt', line 3: 4 numbers where the header names 5"},
      {"no point",
       [](const T& t) { t.write("header.txt", t.head("growth_rate.txt", 1)); },
       {},
       {"header.txt"},
       1,
       "'header.txt' holds no point"},
      {"a rejected fit", {}, {}, {"rejected.txt"}, 1, "rejected fit: every DERIV is nan"},
      {"no gnuplot",
       {},
       {{"PATH", "/nonexistent"}},
       {"growth_curve.txt"},
       1,
       "gnuplot is not installed (no gnuplot on PATH): the Debian package gnuplot-nox provides it"},
      {"gnuplot fails",
       [](const T& t) { t.fake_gnuplot("cat >/dev/null; echo 'line 3: it broke' >&2; exit 3"); },
       fake_first,
       {"growth_curve.txt", "-o", "f.png"},
       1,
       "gnuplot ended with status 3: line 3: it broke; nothing was written"},
      {"gnuplot writes nothing",
       [](const T& t) { t.fake_gnuplot("cat >/dev/null; exit 0"); },
       fake_first,
       {"growth_curve.txt", "-o", "f.png"},
       1,
       "gnuplot ended well but wrote an empty picture"},
      {"output in a missing folder",
       {},
       {},
       {"growth_curve.txt", "-o", "nodir/x.png"},
       1,
       "cannot write 'nodir/x.png': No such file or directory"},
      {"output below a file",
       {},
       {},
       {"growth_curve.txt", "-o", "growth.dat/x.png"},
       1,
       "cannot write 'growth.dat/x.png': Not a directory"},
      {"output is a folder",
       [](const T& t) { fs::create_directory(t.at("pic.png")); },
       {},
       {"growth_curve.txt", "-o", "pic.png"},
       1,
       "output 'pic.png' is a folder"},
      {"output is the results file by its name",
       [](const T& t) { fs::copy_file(t.at("growth_curve.txt"), t.at("r.svg")); },
       {},
       {"r.svg", "-o", "r.svg"},
       1,
       "output 'r.svg' is the results file 'r.svg'"},
      {"output is the results file by a link",
       [](const T& t) { fs::create_symlink("growth_curve.txt", t.at("link.png")); },
       {},
       {"growth_curve.txt", "-o", "link.png"},
       1,
       "output 'link.png' is the results file"},
      {"output is the data file by a hard link",
       [](const T& t) { fs::create_hard_link(t.at("growth.dat"), t.at("hard.png")); },
       {},
       with_data({"growth_curve.txt", "-o", "hard.png"}),
       1,
       "output 'hard.png' is the data file 'growth.dat'"},
      {"missing data file",
       {},
       {},
       {"growth_curve.txt", "--data", "nothere.dat", "--yvars", "2", "--column", "1"},
       1,
       "cannot open 'nothere.dat': No such file or directory"},
      {"a data file name is not redirected by the environment",
       {},
       {{"NOTHERE.DAT", "growth.dat"}},
       {"growth_curve.txt", "--data", "nothere.dat", "--yvars", "2", "--column", "1"},
       1,
       "cannot open 'nothere.dat'"},
      {"a data value that is no number",
       [](const T& t) { t.write("bad.dat", "1 2 3\n4,5\n6\n7 x 9\n"); },
       {},
       {"growth_curve.txt", "--data", "bad.dat", "--yvars", "2", "--column", "1"},
       1,
       "'bad.dat', line 4: a value that is not a number"},
      {"data over a derivative",
       {},
       {},
       with_data({"growth_rate.txt"}),
       2,
       "--data draws observations over a fitted curve, but 'growth_rate.txt' holds a derivative"},
      {"no arguments", {}, {}, {}, 2, "no results file named"},
      {"an unknown option",
       {},
       {},
       {"growth_curve.txt", "--colour", "red"},
       2,
       "unknown option '--colour'"},
      {"a pipe as output",
       {},
       {},
       {"growth_curve.txt", "-o", "|touch X"},
       2,
       "output name '|touch X' starts with '|'"},
      {"a pipe as output, with an extension",
       {},
       {},
       {"growth_curve.txt", "-o", "|touch X.png"},
       2,
       "starts with '|'"},
      {"an unknown format",
       {},
       {},
       {"growth_curve.txt", "-o", "x.jpg"},
       2,
       "its extension must be .png, .svg or .pdf"},
      {"a size too large",
       {},
       {},
       {"growth_curve.txt", "--size", "10001x600"},
       2,
       "--size '10001x600'"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Calling an empty std::function would throw, and many cases have nothing to prepare.
    if (c.prepare) c.prepare(*this);
    const auto before = snapshot();
    const ChildRun run = plot(c.args, c.env);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    // Exactly one LF in the whole text: a second line fails here, and so does a message without
    // its line end.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(run.err.rfind("flexfit-plot: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(), before) << "the folder changed";
    // X is the file that `touch X` would leave if the output name after the '|' were run as a
    // command.
    EXPECT_FALSE(fs::exists(at("X")));
  }
}

TEST_F(CommandErrorsTest, HelpAndVersion) {
  const ChildRun help = plot({"--help"});
  EXPECT_EQ(help.status, 0);
  // Only the first line is fixed here, so the text about the options can change without touching
  // this test.
  EXPECT_EQ(help.out.rfind("Usage: flexfit-plot RESULTS [options]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(plot({"-h"}).out, help.out);
  const ChildRun version = plot({"--version"});
  EXPECT_EQ(version.status, 0);
  // The three pieces join as adjacent string literals, so FLEXFIT_VERSION must be defined as a
  // quoted string.
  EXPECT_EQ(version.out, "flexfit-plot " FLEXFIT_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace flexfit::plot::testing
