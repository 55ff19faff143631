// connections_test.cpp - lines in and out of files and the keyboard, opening, closing, pausing.
#include "textio/connections/connections.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "text_layer_fixture.h"
#include "textio/input/free_form_input.h"

namespace flexfit::textio {
namespace {

class ConnectionsTest : public TextLayerTest {
 protected:
  // Every line GETLINE returns from `source` until end of file (which must then persist).
  static std::vector<std::string> all_lines(Unit source) {
    std::vector<std::string> lines;
    Line line;
    while (GETLINE(source, line)) lines.emplace_back(line.text());
    EXPECT_FALSE(GETLINE(source, line));
    EXPECT_EQ(line.length, 0);
    return lines;
  }
};

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

std::vector<LineCase> line_cases() {
  const std::string a255(255, 'a');
  const std::string a256(256, 'a');
  return {
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr stays", "a\rb\n", {"a\rb"}},
      {"cr at the very end stays", "a\r", {"a\r"}},
      {"empty lines", "\n\n", {"", ""}},
      {"last line without lf", "a\nlast", {"a", "last"}},
      {"empty file", "", {}},
      {"ctrl-z at line start", "a\n\x1a\nmore\n", {"a"}},
      {"ctrl-z first", "\x1a", {}},
      {"ctrl-z after a number", "1 2\x1a\nmore\n", {"1 2"}},
      {"long line cut at 256", std::string(300, 'x') + "\nb\n", {std::string(256, 'x'), "b"}},
      {"255 and crlf", a255 + "\r\n", {a255}},
      {"256 and crlf", a256 + "\r\nz", {a256, "z"}},
      {"cr kept as 256th, not before lf", a255 + "\ry\n", {a255 + "\r"}},
      {"ctrl-z in the dropped tail", a256 + "bb\x1a\nmore", {a256}},
  };
}

TEST_F(ConnectionsTest, LineRulesForFilesAndRedirectedKeyboard) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.name);
    const std::string data = path("lines.txt");
    write_file(data, c.bytes);
    OPENFILE(kDataFile, data);
    EXPECT_EQ(all_lines(kDataFile), c.lines);
    CLOSEFILE(kDataFile);
    keyboard(c.bytes);
    EXPECT_EQ(all_lines(kKeyboard), c.lines);
  }
}

TEST_F(ConnectionsTest, HugeLineIsReadInBoundedMemory) {
  // 10 MB in one line: only its first 256 characters are kept.
  const std::string data = path("huge.txt");
  write_file(data, std::string(10'000'000, '7') + "\nnext\n");
  OPENFILE(kDataFile, data);
  EXPECT_EQ(all_lines(kDataFile), (std::vector<std::string>{std::string(256, '7'), "next"}));
}

TEST_F(ConnectionsTest, OpenTrimsBlanksAndOpensAtTheFirstRead) {
  const std::string name = path("my data.txt");
  write_file(name, "1 2\n");
  OPENFILE(kDataFile, "   " + name + "      ");
  std::filesystem::remove(name);  // nothing opened before the first transfer
  EXPECT_EQ(screen_after_end([&] {
              Line line;
              GETLINE(kDataFile, line);
            }),
            "*ERR* IO-09 File input/output failed: No such file or directory\r\n");
  reset_text_layer();
  capture_screen(&screen_);
  write_file(name, "1 2\n");
  OPENFILE(kDataFile, "   " + name + "      ");
  EXPECT_EQ(all_lines(kDataFile), std::vector<std::string>{"1 2"});
}

TEST_F(ConnectionsTest, DataFileIsOnlyReadAndAMissingOneIsNotCreated) {
  const std::string missing = path("new.dat");
  EXPECT_EQ(screen_after_end([&] {
              OPENFILE(kDataFile, missing);
              Line line;
              GETLINE(kDataFile, line);
            }),
            "*ERR* IO-09 File input/output failed: No such file or directory\r\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Opened for reading alone, the data connection cannot write.
  reset_text_layer();
  capture_screen(&screen_);
  const std::string data = path("data.txt");
  write_file(data, "1 2\n");
  EXPECT_EQ(screen_after_end([&] {
              OPENFILE(kDataFile, data);
              PUTLINE(kDataFile, "overwritten");
            }),
            "*ERR* IO-09 File input/output failed: Bad file descriptor\r\n");
  EXPECT_EQ(file_bytes(data), "1 2\n");
}

TEST_F(ConnectionsTest, OnlyFlexfitPrefixedVariableRedirectsTheName) {
  const std::string typed = path("data.txt");
  const std::string real = path("run7.dat");
  write_file(typed, "as typed\n");
  write_file(real, "from the variable\n");
  struct Case {
    std::string variable;  // set to `real` for the case
    std::string name_field;
    std::vector<std::string> lines;
  } cases[] = {
      {"FlexFit_Test_DATA.TXT", " test_data.txt ", {"from the variable"}},
      {"FLEXFIT_" + typed, typed, {"from the variable"}},
      // Named like the file itself, without the prefix: the file as typed.
      {typed, typed, {"as typed"}},
      {"FLEXFIT" + typed, typed, {"as typed"}},
  };
  for (const Case& c : cases) {
    ::setenv(c.variable.c_str(), real.c_str(), 1);
    OPENFILE(kDataFile, c.name_field);
    EXPECT_EQ(all_lines(kDataFile), c.lines) << c.variable;
    CLOSEFILE(kDataFile);
    ::unsetenv(c.variable.c_str());
  }
}

TEST_F(ConnectionsTest, ExactlyNamedVariableWinsOverOneDifferingInCase) {
  const std::string exact = path("exact.dat");
  const std::string other = path("other.dat");
  write_file(exact, "exact\n");
  write_file(other, "other\n");
  ::setenv("FLEXFIT_TEST_X", other.c_str(), 1);
  ::setenv("FLEXFIT_test_x", exact.c_str(), 1);
  ::setenv("flexfit_test_x", other.c_str(), 1);
  OPENFILE(kDataFile, "test_x");
  EXPECT_EQ(all_lines(kDataFile), std::vector<std::string>{"exact"});
  ::unsetenv("FLEXFIT_TEST_X");
  ::unsetenv("FLEXFIT_test_x");
  ::unsetenv("flexfit_test_x");
}

TEST_F(ConnectionsTest, ResultsFileHoldsOnlyTheRecordsOfThisRun) {
  const std::string results = path("results.txt");
  std::string old;
  for (int i = 0; i < 500; ++i) old += "an old line of the earlier results file\r\n";
  write_file(results, old);
  OPENFILE(kResultsFile, results);
  PUTLINE(kResultsFile, "header");
  EXPECT_EQ(file_bytes(results), "header\r\n");  // cut after every record, not only at close
  PUTLINE(kResultsFile, " 1 2");
  CLOSEFILE(kResultsFile);
  EXPECT_EQ(file_bytes(results), "header\r\n 1 2\r\n");
}

TEST_F(ConnectionsTest, ExistingFileIsOpenedAtItsStartWithoutEmptyingIt) {
  const std::string data = path("keep.txt");
  write_file(data, "1\n2\n");
  OPENFILE(kDataFile, data);
  EXPECT_EQ(all_lines(kDataFile), (std::vector<std::string>{"1", "2"}));
  CLOSEFILE(kDataFile);
  EXPECT_EQ(file_bytes(data), "1\n2\n");
}

TEST_F(ConnectionsTest, CloseReleasesTheConnectionAndItsEndOfFile) {
  const std::string data = path("again.txt");
  write_file(data, "x\n");
  OPENFILE(kDataFile, data);
  EXPECT_EQ(all_lines(kDataFile).size(), 1u);
  CLOSEFILE(kDataFile);
  CLOSEFILE(kDataFile);     // not connected: nothing happens
  CLOSEFILE(kResultsFile);  // never connected
  OPENFILE(kDataFile, data);
  EXPECT_EQ(all_lines(kDataFile), std::vector<std::string>{"x"});
  EXPECT_EQ(screen_, "");
}

TEST_F(ConnectionsTest, ScreenLinesEndWithCrLf) {
  PUTLINE(kScreen, " ");
  PUTLINE(kScreen, "");
  PUTLINE(kScreen, std::string(300, 'w'));
  EXPECT_EQ(screen_, " \r\n\r\n" + std::string(256, 'w') + "\r\n");
}

TEST_F(ConnectionsTest, FilesThatCannotBeUsedEndTheRunWithIo09) {
  EXPECT_EQ(screen_after_end([&] {
              OPENFILE(kDataFile, dir_.string());
              Line line;
              GETLINE(kDataFile, line);
            }),
            "*ERR* IO-09 File input/output failed: Is a directory\r\n");
  reset_text_layer();
  capture_screen(&screen_);
  EXPECT_EQ(screen_after_end([&] {
              OPENFILE(kResultsFile, path("no such dir") + "/out.txt");
              PUTLINE(kResultsFile, "x");
            }),
            "*ERR* IO-09 File input/output failed: No such file or directory\r\n");
}

TEST_F(ConnectionsTest, RecordWrittenInPartEndsTheRunWithDiskFull) {
  EXPECT_EQ(screen_after_end([&] {
              OPENFILE(kResultsFile, "/dev/full");
              PUTLINE(kResultsFile, "X Y PRED");
            }),
            "*ERR* IO-09 File input/output failed: disk full\r\n");

  // The same through the injected fault: the second record is written only in part.
  reset_text_layer();
  capture_screen(&screen_);
  const std::string results = path("partial.txt");
  EXPECT_EQ(screen_after_end([&] {
              OPENFILE(kResultsFile, results);
              fail_nth_write(2);
              PUTLINE(kResultsFile, "first");
              PUTLINE(kResultsFile, "second");
            }),
            "*ERR* IO-09 File input/output failed: disk full\r\n");
  EXPECT_EQ(file_bytes(results), "first\r\nseco");  // half of "second\r\n"
}

TEST_F(ConnectionsTest, ScreenWrittenInPartStillGetsTheReport) {
  const std::string screen = screen_after_end([&] {
    fail_nth_write(1);
    PUTLINE(kScreen, "abcd");
  });
  EXPECT_EQ(screen, "abc*ERR* IO-09 File input/output failed: disk full\r\n");
}

TEST_F(ConnectionsTest, PauseShowsItsTextAndConsumesOneLine) {
  keyboard("typed before return\n5\n");
  PAUSE("<RETURN> TO CONTINUE");
  EXPECT_EQ(screen_, "<RETURN> TO CONTINUE");
  Line line;
  ASSERT_TRUE(GETLINE(kKeyboard, line));
  EXPECT_EQ(line.text(), "5");
}

TEST_F(ConnectionsTest, PauseAtEndOfInputGoesOn) {
  keyboard("");
  PAUSE("Press <RETURN> to continue");
  PAUSE("Press <RETURN> to continue");
  EXPECT_EQ(screen_, "Press <RETURN> to continuePress <RETURN> to continue");
  keyboard("last");
  PAUSE("");
  Line line;
  EXPECT_FALSE(GETLINE(kKeyboard, line));
}

// A machine without pseudo-terminals (a bare root file system without /dev/pts) fails to
// open one with these; any other failure is a fault of the test's machine worth seeing.
bool no_terminals_here(int err) {
  return err == ENOENT || err == ENODEV || err == ENXIO;
}

// Standard input on a terminal of the test's own: the console rules apply there.
class ConsoleTest : public TextLayerTest {
 protected:
  void SetUp() override {
    TextLayerTest::SetUp();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    const int open_error = errno;
    if (master_ < 0 && no_terminals_here(open_error)) {
      GTEST_SKIP() << "no pseudo-terminal here: posix_openpt: " << std::strerror(open_error);
    }
    ASSERT_GE(master_, 0) << "posix_openpt: " << std::strerror(open_error);
    ASSERT_EQ(::grantpt(master_), 0) << std::strerror(errno);
    ASSERT_EQ(::unlockpt(master_), 0) << std::strerror(errno);
    const char* name = ::ptsname(master_);
    ASSERT_NE(name, nullptr) << std::strerror(errno);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    const int slave_error = errno;
    if (slave_ < 0 && no_terminals_here(slave_error)) {
      GTEST_SKIP() << "no pseudo-terminal here: " << name << ": " << std::strerror(slave_error);
    }
    ASSERT_GE(slave_, 0) << name << ": " << std::strerror(slave_error);
    termios t{};
    ::tcgetattr(slave_, &t);
    t.c_lflag &= ~(ISIG | ECHO);  // byte 26 as data, nothing echoed back
    ::tcsetattr(slave_, TCSANOW, &t);
    saved_stdin_ = ::dup(STDIN_FILENO);
    ::dup2(slave_, STDIN_FILENO);
    reset_text_layer();  // the keyboard is standard input again
    capture_screen(&screen_);
  }
  void TearDown() override {
    // A skipped or failed set-up may have stopped before any of these was opened.
    if (saved_stdin_ >= 0) {
      ::dup2(saved_stdin_, STDIN_FILENO);
      ::close(saved_stdin_);
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    TextLayerTest::TearDown();
  }
  void type(std::string_view keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int master_ = -1;
  int slave_ = -1;
  int saved_stdin_ = -1;
};

TEST_F(ConsoleTest, CtrlZAnywhereInATypedLineIsEndOfFile) {
  type(
      "12\rab\x1a"
      "cd\r");  // RETURN sends CR
  Line line;
  ASSERT_TRUE(GETLINE(kKeyboard, line));
  EXPECT_EQ(line.text(), "12");  // the terminal turns RETURN into LF
  EXPECT_FALSE(GETLINE(kKeyboard, line));
  EXPECT_FALSE(GETLINE(kKeyboard, line));
}

TEST_F(ConsoleTest, TerminalEndOfFileIsEndOfFile) {
  type("\x04");  // Ctrl-D at the start of a line
  double d = 0;
  EXPECT_EQ(screen_after_end([&] { READLIST(kKeyboard, {&d}); }),
            "*ERR* IO-09 File input/output failed: end of file\r\n");
}

}  // namespace
}  // namespace flexfit::textio
