// fuzz_whole_program.cpp - the whole program in-process on an arbitrary keyboard and data file.
//
// Input: the keyboard bytes, then a line "#DATA", then the bytes of the file data.txt (no such
// line: all bytes are keyboard and data.txt is empty). Only the first 200 keyboard lines are
// kept, so every run ends. The program runs in a sandbox folder of its own, emptied before
// each run; the link step routes the text layer's open() through __wrap_open below, which
// refuses every name with a directory part, so no run can touch a file outside the sandbox.
//
// Checked on every run: the screen holds only printable characters in CR LF lines of at most
// 256 columns (a pause text may stand before a line); at most one report line, and it is the
// last line; the run ends in one of its defined ways, with status 0 after the normal end and 1
// after a report or an end with a message; the data file is opened for reading only, never
// created, and is byte for byte what it was; every file the run opened is closed; every other file
// left in the sandbox is a results file of whole CR LF lines, a header and data lines of 120
// (curve) or 96 (derivative) columns.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/entry/flexfit_main.h"
#include "textio/in_process.h"

namespace {

constexpr std::string_view kDataName = "data.txt";
constexpr std::string_view kDataMarker = "#DATA\n";
constexpr int kMaxKeyboardLines = 200;

std::string g_sandbox;  // absolute path of this process's sandbox folder

// What the open() wrapper saw during one run.
struct OpenLog {
  bool active = false;        // a run is in progress
  bool any = false;           // the first open of the run has happened
  std::string first_path;     // the data file: the first name the run opened
  bool first_opened = false;  // the first open succeeded
  int first_flags = 0;        // the flags it was opened with
  std::vector<int> fds;       // every descriptor handed out
};
OpenLog g_log;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "FINDING: %s\n--- detail ---\n%.*s\n--------------\n", what,
               static_cast<int>(detail.size() > 4000 ? 4000 : detail.size()), detail.data());
  std::abort();
}

std::string read_file(const std::string& path, bool& exists) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  exists = f != nullptr;
  if (f == nullptr) return bytes;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

void write_file(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot write the data file of the sandbox");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<std::string> sandbox_files() {
  std::vector<std::string> names;
  DIR* d = ::opendir(".");
  if (d == nullptr) fail("cannot list the sandbox");
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

void empty_sandbox() {
  for (const std::string& name : sandbox_files()) {
    if (::unlink(name.c_str()) != 0) fail("cannot empty the sandbox", name);
  }
}

std::string_view keyboard_part(std::string_view input, std::string_view& data) {
  data = {};
  std::size_t at = input.substr(0, kDataMarker.size()) == kDataMarker ? 0 : std::string_view::npos;
  if (at == std::string_view::npos) {
    std::size_t found = input.find(std::string("\n") + std::string(kDataMarker));
    if (found != std::string_view::npos) at = found + 1;
  }
  std::string_view keys = input;
  if (at != std::string_view::npos) {
    keys = input.substr(0, at);
    data = input.substr(at + kDataMarker.size());
  }
  std::size_t pos = 0;
  for (int line = 0; line < kMaxKeyboardLines && pos < keys.size(); ++line) {
    std::size_t lf = keys.find('\n', pos);
    if (lf == std::string_view::npos) return keys;
    pos = lf + 1;
  }
  return keys.substr(0, pos);
}

bool printable(char c) {
  return c >= 0x20 && c <= 0x7e;
}

constexpr std::string_view kPauses[] = {"<RETURN> TO CONTINUE", "Press <RETURN> to continue"};

std::vector<std::string_view> screen_lines(std::string_view screen) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < screen.size()) {
    std::size_t end = screen.find("\r\n", pos);
    if (end == std::string_view::npos) fail("screen output does not end with CR LF", screen);
    std::string_view line = screen.substr(pos, end - pos);
    for (bool again = true; again;) {
      again = false;
      for (std::string_view p : kPauses) {
        if (line.substr(0, p.size()) == p) {
          line.remove_prefix(p.size());
          again = true;
        }
      }
    }
    lines.push_back(line);
    pos = end + 2;
  }
  return lines;
}

bool known_report(std::string_view line) {
  static constexpr std::string_view kCodes[] = {"IO-07", "IO-11", "KO-06", "IO-09", "LI-03",
                                                "LI-01", "LI-04", "KO-02", "EX-01", "EX-02"};
  if (line.size() < 12 || line.substr(0, 6) != "*ERR* " || line[11] != ' ') return false;
  for (std::string_view c : kCodes) {
    if (line.substr(6, 5) == c) return true;
  }
  return false;
}

void check_screen(std::string_view screen, int status) {
  for (char c : screen) {
    if (!printable(c) && c != '\r' && c != '\n')
      fail("unprintable character on the screen", screen);
  }
  const std::vector<std::string_view> lines = screen_lines(screen);
  if (lines.empty()) fail("nothing on the screen", screen);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > 256) fail("screen line longer than 256 columns", lines[i]);
    if (lines[i].find('\r') != std::string_view::npos ||
        lines[i].find('\n') != std::string_view::npos) {
      fail("a line end inside a screen line", lines[i]);
    }
    if (lines[i].find("*ERR*") != std::string_view::npos && i + 1 != lines.size()) {
      fail("output after a report line", screen);
    }
  }
  const std::string_view last = lines.back();
  static constexpr std::string_view kEnds[] = {"Error; no more than 10 y variables allowed",
                                               "Please check your input file", "Order too large",
                                               "data set?"};
  bool defined = known_report(last);
  for (std::string_view e : kEnds) defined = defined || last == e;
  if (!defined) fail("the run ended in no defined way", screen);
  // Only the repeat question, answered with a no, ends a run normally.
  const int want = last == "data set?" ? 0 : 1;
  if (status != want) {
    fail("wrong exit status for the end",
         "status " + std::to_string(status) + ", last line " + std::string(last));
  }
}

// Results files: a header, then data lines of 24-column fields.
void check_results_file(const std::string& name) {
  bool exists = false;
  const std::string bytes = read_file(name, exists);
  std::vector<std::string_view> lines;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) fail("results file does not end with CR LF", name);
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  if (lines.empty()) fail("empty results file", name);
  std::size_t width = 0;
  if (lines[0] == "  X Y PRED LOWER  UPPER") {
    width = 120;
  } else if (lines[0] == "  X DERIV LOWER  UPPER") {
    width = 96;
  } else {
    fail("results file without a header", name + ": " + std::string(lines[0]));
  }
  if (lines.size() > 1001) fail("more data lines than points", name);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() != width) fail("results line of the wrong width", std::string(lines[i]));
    for (char c : lines[i]) {
      if (!printable(c)) fail("unprintable character in a results file", name);
    }
  }
}

void check_descriptors_closed() {
  for (int fd : g_log.fds) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) continue;  // closed
    target[n] = '\0';
    if (std::string_view(target).substr(0, g_sandbox.size()) == g_sandbox) {
      fail("a file of the run is still open", target);
    }
  }
}

}  // namespace

// Every open() of the code under test lands here (link option --wrap=open).
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if (std::strchr(path, '/') != nullptr) {
    errno = EACCES;  // outside the sandbox: refused like a file without permission
    return -1;
  }
  const bool first = g_log.active && !g_log.any;
  if (first) {
    g_log.any = true;
    g_log.first_path = path;
    g_log.first_flags = flags;
  }
  const int fd = __real_open(path, flags, mode);
  if (fd >= 0 && g_log.active) g_log.fds.push_back(fd);
  if (first) g_log.first_opened = fd >= 0;
  return fd;
}

// The sandbox is entered for each run only, so paths given to the fuzzer stay relative to the
// folder it was started in.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // fuzz/run.sh names a folder for the sandboxes and empties it afterwards, since a killed
  // fuzzing process leaves its sandbox behind.
  const char* root = std::getenv("FLEXFIT_FUZZ_TMP");
  std::string dir =
      (root != nullptr ? std::string(root) : std::filesystem::temp_directory_path().string()) +
      "/flexfit_fuzz_program_XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) fail("cannot make the sandbox", dir);
  g_sandbox = dir;
  std::atexit([] {
    std::string cmd = "rm -rf '" + g_sandbox + "'";
    (void)std::system(cmd.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  namespace t = flexfit::textio;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::string_view data;
  const std::string_view keys = keyboard_part(input, data);

  char home[4096];
  if (::getcwd(home, sizeof home) == nullptr) fail("cannot tell the current folder");
  if (::chdir(g_sandbox.c_str()) != 0) fail("cannot enter the sandbox");
  empty_sandbox();
  write_file(std::string(kDataName), data);

  std::string screen;
  t::reset_text_layer();
  t::use_keyboard_bytes(keys);
  t::capture_screen(&screen);
  g_log = OpenLog{};
  g_log.active = true;
  const int status = flexfit::dialogue::flexfit_main();
  g_log.active = false;
  check_descriptors_closed();
  t::reset_text_layer();

  // FLEXFIT_FUZZ_SHOW=1 shows the screen of each run, for replaying a finding by hand.
  if (std::getenv("FLEXFIT_FUZZ_SHOW") != nullptr)
    std::fwrite(screen.data(), 1, screen.size(), stderr);
  check_screen(screen, status);

  // The data file of the run is the first file it opened: for reading only, so it cannot have
  // been created. Besides data.txt the sandbox holds only its folders . and .., which open but
  // cannot be read; data.txt must be as it was.
  if (g_log.any) {
    if ((g_log.first_flags & O_ACCMODE) != O_RDONLY || (g_log.first_flags & O_CREAT) != 0) {
      fail("the data file was not opened for reading only", g_log.first_path);
    }
  }
  if (g_log.any && g_log.first_opened) {
    struct stat st {};
    const bool folder = ::stat(g_log.first_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (g_log.first_path == kDataName) {
      bool exists = false;
      if (read_file(g_log.first_path, exists) != data || !exists) {
        fail("the data file was changed", g_log.first_path);
      }
    } else if (!folder) {
      fail("a data file that did not exist was opened", g_log.first_path);
    }
  }
  for (const std::string& name : sandbox_files()) {
    const bool data_file = g_log.any && g_log.first_opened && name == g_log.first_path;
    if (data_file || (name == kDataName && !(g_log.any && g_log.first_opened))) continue;
    if (name == kDataName && g_log.first_path != kDataName) {
      // data.txt was not the data file of this run, so it may hold results now.
      bool exists = false;
      if (read_file(name, exists) == data) continue;
    }
    check_results_file(name);
  }
  if (::chdir(home) != 0) fail("cannot leave the sandbox");
  return 0;
}
