// command_line.h - the arguments a user may give at a shell: --help, --version, and which
// derivative estimate the dialogue's analyses give (--estimate=).
#pragma once

#include <string>
#include <string_view>

#include "flexfit/flexfit.h"

namespace flexfit::dialogue {

// Exit status for an argument the program does not take.
inline constexpr int kBadArgumentStatus = 2;

enum class CommandLineRequest { run_dialogue, show_help, show_version, refuse };

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::run_dialogue;
  std::string_view refused;  // the first argument not taken, for CommandLineRequest::refuse
  Estimate estimate = Estimate::interpolant;  // for CommandLineRequest::run_dialogue
};

// No arguments: the dialogue with the interpolant's estimate. One "--estimate=interpolant" or
// "--estimate=spline": the dialogue with that estimate. Exactly "--help" or "--version": that
// text. Anything else (an unknown argument or value, or a second argument) is refused.
CommandLine parse_command_line(int argc, const char* const* argv);

// "flexfit <version>" and LF.
std::string version_text();

// The usage, a few lines ending in LF: what the program does, that its dialogue runs on
// standard input and output, the exit status, and where the manual is.
std::string help_text();

// The one-line message (ending in LF) for standard error when `refused` is not taken.
std::string refusal_text(std::string_view refused);

}  // namespace flexfit::dialogue
