// main.cpp - the flexfit program: the dialogue (with the estimate --estimate= names), or the
// answer to --help or --version.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogue/entry/command_line.h"
#include "dialogue/entry/flexfit_main.h"
#include "textio/connections/run_end.h"
#include "textio/connections/write_signals.h"

namespace {

// A text that did not reach standard output (a full disk, a closed stream) is a failure.
int print(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return flexfit::textio::kNormalEndStatus;
  std::fprintf(stderr, "flexfit: cannot write to standard output: %s\n", std::strerror(errno));
  return flexfit::textio::kFailedEndStatus;
}

}  // namespace

int main(int argc, char** argv) {
  namespace d = flexfit::dialogue;
  const d::CommandLine command = d::parse_command_line(argc, argv);
  switch (command.request) {
    case d::CommandLineRequest::run_dialogue:
      flexfit::textio::ignore_write_signals();
      return d::flexfit_main(command.estimate);
    case d::CommandLineRequest::show_help:
      return print(d::help_text());
    case d::CommandLineRequest::show_version:
      return print(d::version_text());
    case d::CommandLineRequest::refuse:
      std::fputs(d::refusal_text(command.refused).c_str(), stderr);
      return d::kBadArgumentStatus;
  }
  return d::kBadArgumentStatus;
}
