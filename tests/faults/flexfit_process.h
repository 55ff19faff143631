// flexfit_process.h - runs the built flexfit as a child process in a folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace flexfit::faults {

struct RunOptions {
  std::string keyboard;                  // the bytes on standard input
  std::vector<std::string> arguments{};  // the command line after the program's name
  bool close_stdin = false;              // start with standard input closed instead
  // Standard output: empty for the capturing pipe, "closed", "broken_pipe" (a pipe whose reader
  // has gone), or a path such as /dev/full.
  std::string screen_to{};
  long file_size_limit = -1;  // bytes (RLIMIT_FSIZE, as `ulimit -f`); -1: no limit
  bool unprivileged = false;  // run as user and group 65534 (nobody)
  // NAME=VALUE entries set in the child's environment.
  std::vector<std::string> environment{};
  // Another program to run instead of flexfit.
  std::string program{};
};

struct RunResult {
  std::string screen;           // everything written to standard output (through the pipe)
  std::string errors;           // everything written to standard error
  bool exited = false;          // ended by exit, not by a signal
  int exit_status = -1;         // when exited
  int signal = 0;               // when killed
  bool could_not_drop = false;  // unprivileged was asked for and could not be had
};

// A fresh empty folder under the system's temporary folder, removed by the destructor.
// Writable by everybody, so an unprivileged run can create its files there.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Runs flexfit in `folder` with the given standard input; standard output is captured through
// a pipe (never a file, so a file-size limit cannot touch it).
RunResult run_flexfit(const WorkFolder& folder, const RunOptions& options);

// The screen cut into lines at CR LF (a text after the last CR LF is a last line of its own).
std::vector<std::string> screen_lines(std::string_view screen);

// A keyboard script: the lines joined, each followed by LF.
std::string keyboard_lines(const std::vector<std::string>& lines);

// A data file of twelve records "X Y", enough for a fit of the curve.
std::string twelve_points();

}  // namespace flexfit::faults
