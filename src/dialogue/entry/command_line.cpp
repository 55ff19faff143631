// command_line.cpp - what the command line asks for, and the texts for --help and --version.
#include "dialogue/entry/command_line.h"

#include <optional>

namespace flexfit::dialogue {

namespace {

// Turns the shell arguments into one request, and builds the texts that answer the requests not
// leading to the dialogue. Parsing only classifies: it prints nothing and ends nothing, so the
// caller picks the stream and the exit status.
constexpr std::string_view kEstimatePrefix = "--estimate=";

// Gives no value both for an argument without the prefix and for an unknown name after it, so
// "--estimate=" and "--estimate=Spline" are refused just like "--foo". The match is exact and
// case-sensitive.
std::optional<Estimate> estimate_named(std::string_view argument) {
  if (!argument.starts_with(kEstimatePrefix)) return std::nullopt;
  const std::string_view value = argument.substr(kEstimatePrefix.size());
  if (value == "interpolant") return Estimate::interpolant;
  if (value == "spline") return Estimate::spline;
  return std::nullopt;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  // Starts from the defaults, so "--estimate=spline" changes the estimate alone and the request
  // stays run_dialogue.
  CommandLine taken;
  if (first == "--help") {
    taken.request = CommandLineRequest::show_help;
  } else if (first == "--version") {
    taken.request = CommandLineRequest::show_version;
  } else if (const auto estimate = estimate_named(first)) {
    taken.estimate = *estimate;
  } else {
    // The refused text is a view into argv, not a copy, so argv must outlive the result.
    return {CommandLineRequest::refuse, first};
  }
  // Reached only when the first argument was accepted: "--help x" refuses "x", while "--foo x" has
  // already refused "--foo".
  if (argc > 2) return {CommandLineRequest::refuse, argv[2]};
  return taken;
}

std::string version_text() {
  // FLEXFIT_VERSION must expand to a string literal, because adjacent literals are joined at
  // compile time.
  return "flexfit " FLEXFIT_VERSION "\n";
}

std::string help_text() {
  return "Usage: flexfit [--estimate=interpolant | --estimate=spline]\n"
         "       flexfit --help | --version\n"
         "\n"
         "Form-free regression with smoothing splines: FLEXFIT fits a smoothing spline to one\n"
         "Y column of a data file and writes the fitted curve, or one of its derivatives, with\n"
         "optional confidence limits, to a results file.\n"
         "\n"
         "The dialogue drives it: it writes each question to standard output and reads the\n"
         "answer as one line from standard input, so it also runs from a file of answers\n"
         "(flexfit < answers.txt). It takes no arguments but those below.\n"
         "\n"
         "  --estimate=interpolant  (the default) each derivative is that of the spline of\n"
         "                          order k + 2 through the fitted values\n"
         "  --estimate=spline       each derivative, and its limits, is the fitted smoothing\n"
         "                          spline's own; the dialogue, the screen and the layout of\n"
         "                          the results file are the same\n"
         "  --help                  show this text and exit\n"
         "  --version               show the version and exit\n"
         "\n"
         "Exit status: 0 after the normal end, 1 after an error report or an end with a\n"
         "message, 2 for an argument it does not take.\n"
         "\n"
         "The manual: man flexfit\n";
}

std::string refusal_text(std::string_view refused) {
  // The view is copied into a string first because + does not join a literal and a string_view.
  return "flexfit: unexpected argument '" + std::string(refused) +
         "' (usage: flexfit [--estimate=interpolant|spline], flexfit --help or flexfit "
         "--version)\n";
}

}  // namespace flexfit::dialogue
