// transcript_test.cpp - runs the built flexfit on every case under tests/transcripts/ and
// compares the screen and the files it leaves behind, byte for byte.
//
// A case is a folder holding:
//   stdin.txt        the keyboard bytes;
//   arguments        optional: the program's command line after its name, one argument a line;
//   answers          optional: lines "LABEL ANSWER"; the case then runs once per line, as
//                    CASE/LABEL, with @ANSWER@ in stdin.txt replaced by ANSWER (one case, several
//                    answers that must give the same screen and files);
//   files/           optional: files copied into the fresh working folder before the run;
//   links            optional: lines "NAME TARGET", each a symbolic link NAME -> TARGET made there;
//   env              optional: lines "NAME=VALUE" added to the environment; @DIR@ in a value
//                    stands for the working folder;
//   expected/screen.txt  the exact standard output;
//   expected/status  optional: the exit status (no such file: 0, the normal end);
//   expected/files/  the exact files expected afterwards.
// Standard error must stay empty.
// After the run the working folder must hold exactly the files of files/ and expected/files/:
// those in expected/files/ with the expected bytes, the others unchanged.
//
// With FLEXFIT_TRANSCRIPT_UPDATE=1 in the environment the runner writes what the program did
// into expected/ instead of comparing (screen, status, the files it wrote or changed), so a case
// whose numbers change on purpose is made again by running it; read the diff before committing.
//
// Every case is a test named transcript.CASE (or transcript.CASE/LABEL), the folder's own name:
// CTest learns the names from --gtest_list_tests, so no other list of them exists. A run that
// selects no test fails, so a filter that matches nothing cannot pass for a case. A folder
// name must stay within ASCII letters, digits and '_' (the name is also a gtest filter).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> read_lines(const fs::path& p) {
  std::vector<std::string> lines;
  if (!fs::exists(p)) return lines;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Regular files (not links) directly in dir, by name.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_symlink() || !e.is_regular_file()) continue;
    out[e.path().filename().string()] = read_bytes(e.path());
  }
  return out;
}

// Describes the first difference between two byte strings by line, with CR and LF made visible.
std::string first_difference(const std::string& want, const std::string& got) {
  auto visible = [](std::string s) {
    std::string r;
    for (char c : s) {
      if (c == '\r')
        r += "\\r";
      else if (c == '\n')
        r += "\\n";
      else
        r += c;
    }
    return r;
  };
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  size_t line_start = want.rfind('\n', i == 0 ? 0 : i - 1);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  int line_no = static_cast<int>(std::count(want.begin(), want.begin() + line_start, '\n')) + 1;
  auto piece = [&](const std::string& s) {
    if (line_start >= s.size()) return std::string("<end>");
    size_t end = s.find('\n', line_start);
    return visible(
        s.substr(line_start, end == std::string::npos ? std::string::npos : end - line_start + 1));
  };
  std::ostringstream m;
  m << "first difference at byte " << i << ", line " << line_no << "\n  expected: [" << piece(want)
    << "]\n  actual:   [" << piece(got) << "]";
  return m.str();
}

struct RunResult {
  int status = -1;
  std::string screen;
  std::string errors;
};

RunResult run_flexfit(const fs::path& case_dir, const fs::path& keyboard, const fs::path& work,
                      const fs::path& screen, const fs::path& errors) {
  std::vector<std::string> env_lines = read_lines(case_dir / "env");
  std::vector<std::string> arguments = read_lines(case_dir / "arguments");
  std::vector<char*> argv{const_cast<char*>(FLEXFIT_BINARY)};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(keyboard.c_str(), O_RDONLY);
    int out = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (std::string line : env_lines) {
      size_t eq = line.find('=');
      std::string name = line.substr(0, eq), value = line.substr(eq + 1);
      for (size_t at; (at = value.find("@DIR@")) != std::string::npos;) {
        value.replace(at, 5, work.string());
      }
      setenv(name.c_str(), value.c_str(), 1);
    }
    alarm(60);  // a dialogue that waits for input it never gets must not hang the suite
    execv(FLEXFIT_BINARY, argv.data());
    _exit(127);
  }
  RunResult r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  r.screen = read_bytes(screen);
  r.errors = read_bytes(errors);
  return r;
}

// The keyboard bytes of a case, with its answer in place of @ANSWER@.
std::string keyboard_bytes(const fs::path& case_dir, const std::string& answer) {
  std::string bytes = read_bytes(case_dir / "stdin.txt");
  const std::string mark = "@ANSWER@";
  for (std::size_t at; (at = bytes.find(mark)) != std::string::npos;) {
    bytes.replace(at, mark.size(), answer);
  }
  return bytes;
}

bool updating_expected() {
  const char* v = std::getenv("FLEXFIT_TRANSCRIPT_UPDATE");
  return v != nullptr && std::string(v) == "1";
}

// Makes expected/ say what this run did.
void write_expected(const fs::path& case_dir, const RunResult& r,
                    const std::map<std::string, std::string>& given,
                    const std::map<std::string, std::string>& actual) {
  const fs::path expected = case_dir / "expected";
  fs::create_directories(expected / "files");
  std::ofstream(expected / "screen.txt", std::ios::binary) << r.screen;
  if (r.status != 0) {
    std::ofstream(expected / "status") << r.status << "\n";
  } else {
    fs::remove(expected / "status");
  }
  for (const auto& [name, bytes] : files_in(expected / "files")) {
    if (!actual.count(name)) fs::remove(expected / "files" / name);
  }
  for (const auto& [name, bytes] : actual) {
    auto g = given.find(name);
    if (g != given.end() && g->second == bytes) {
      fs::remove(expected / "files" / name);
    } else {
      std::ofstream(expected / "files" / name, std::ios::binary) << bytes;
    }
  }
  ADD_FAILURE() << "FLEXFIT_TRANSCRIPT_UPDATE=1: wrote " << expected << ", compared nothing";
}

void run_case(const fs::path& case_dir, const std::optional<std::string>& answer) {
  // An answers file and the mark in stdin.txt go together: either alone is a broken case.
  ASSERT_EQ(read_bytes(case_dir / "stdin.txt").find("@ANSWER@") != std::string::npos,
            answer.has_value())
      << "stdin.txt holds @ANSWER@ exactly when the case has an answers file";
  const fs::path root = fs::temp_directory_path() / "flexfit-transcript-XXXXXX";
  std::string root_name = root.string();
  ASSERT_NE(mkdtemp(root_name.data()), nullptr) << root_name;
  const fs::path work = fs::path(root_name) / "work";
  fs::create_directory(work);

  const auto given = files_in(case_dir / "files");
  for (const auto& [name, bytes] : given) {
    std::ofstream(work / name, std::ios::binary) << bytes;
  }
  for (const std::string& line : read_lines(case_dir / "links")) {
    std::istringstream fields(line);
    std::string name, target;
    fields >> name >> target;
    ASSERT_EQ(symlink(target.c_str(), (work / name).c_str()), 0) << line;
  }
  const fs::path keyboard = fs::path(root_name) / "stdin.txt";
  std::ofstream(keyboard, std::ios::binary) << keyboard_bytes(case_dir, answer.value_or(""));

  const RunResult r = run_flexfit(case_dir, keyboard, work, fs::path(root_name) / "screen.out",
                                  fs::path(root_name) / "errors.out");
  if (updating_expected()) {
    write_expected(case_dir, r, given, files_in(work));
    fs::remove_all(root_name);
    return;
  }
  const fs::path status_file = case_dir / "expected" / "status";
  const int want_status = fs::exists(status_file) ? std::stoi(read_bytes(status_file)) : 0;
  EXPECT_EQ(r.status, want_status);
  EXPECT_EQ(r.errors, "");
  const std::string want_screen = read_bytes(case_dir / "expected" / "screen.txt");
  EXPECT_TRUE(r.screen == want_screen) << "screen: " << first_difference(want_screen, r.screen);

  const auto expected = files_in(case_dir / "expected" / "files");
  const auto actual = files_in(work);
  for (const auto& [name, bytes] : actual) {
    auto e = expected.find(name);
    if (e != expected.end()) {
      EXPECT_TRUE(bytes == e->second) << name << ": " << first_difference(e->second, bytes);
    } else if (auto g = given.find(name); g != given.end()) {
      EXPECT_TRUE(bytes == g->second) << name << " was changed";
    } else {
      ADD_FAILURE() << "unexpected file " << name;
    }
  }
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(actual.count(name)) << "missing file " << name;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(root_name);
}

class TranscriptCase : public ::testing::Test {
 public:
  TranscriptCase(fs::path case_dir, std::optional<std::string> answer, std::string refused_name)
      : case_dir_(std::move(case_dir)),
        answer_(std::move(answer)),
        refused_name_(std::move(refused_name)) {}
  void TestBody() override {
    ASSERT_TRUE(refused_name_.empty()) << "\"" << refused_name_
                                       << "\": a case folder or answer label may hold only ASCII "
                                          "letters, digits and '_'";
    run_case(case_dir_, answer_);
  }

 private:
  fs::path case_dir_;
  std::optional<std::string> answer_;
  std::string refused_name_;
};

// Letters, digits and '_' of ASCII, whatever the locale; anything else could not be selected
// by a gtest filter or could be mistaken for a filter's own syntax.
bool plain_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// label: the answer's label, or empty for a case without an answers file.
void register_case(const fs::path& case_dir, const std::string& label,
                   const std::optional<std::string>& answer) {
  const std::string folder = case_dir.filename().string();
  const std::string test_name = label.empty() ? folder : folder + "/" + label;
  std::string refused;
  if (!plain_name(folder)) refused = folder;
  if (answer && !plain_name(label)) refused = label;
  ::testing::RegisterTest(
      "transcript", test_name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
      [=]() -> ::testing::Test* { return new TranscriptCase(case_dir, answer, refused); });
}

// One test per case folder, or per line of its answers file.
void register_cases() {
  std::vector<fs::path> dirs;
  for (const auto& e : fs::directory_iterator(FLEXFIT_TRANSCRIPTS_DIR)) {
    if (e.is_directory() && fs::exists(e.path() / "stdin.txt")) dirs.push_back(e.path());
  }
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) {
    const std::vector<std::string> answers = read_lines(dir / "answers");
    if (answers.empty()) register_case(dir, "", std::nullopt);
    for (const std::string& line : answers) {
      std::istringstream fields(line);
      std::string label, answer;
      fields >> label >> answer;
      register_case(dir, label, answer);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  register_cases();
  const int status = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return status;
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no transcript case selected: the filter matches no case folder\n");
    return 1;
  }
  return status;
}
