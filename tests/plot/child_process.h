// child_process.h - runs a program as a child in a folder: standard input given, output captured.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace flexfit::plot::testing {

struct ChildRun {
  int status = -1;  // exit status; -1 when ended by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `args` (args[0] the program, looked up on PATH unless it holds a slash) in `folder`, with
// `input` on standard input and the environment of the tests, each variable of `env` set (an empty
// value removes it).
ChildRun run_child(const std::vector<std::string>& args, const std::filesystem::path& folder,
                   const std::string& input = {},
                   const std::map<std::string, std::string>& env = {});

}  // namespace flexfit::plot::testing
