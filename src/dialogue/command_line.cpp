// command_line.cpp - what the command line asks for, and the texts for --help and --version.
#include "dialogue/command_line.h"

namespace flexfit::dialogue {

// The refused view in the result points into argv's own characters, so argv must outlive the
// returned value.
CommandLine parse_command_line(int argc, const char* const* argv) {
  // An argc of 0 also ends here, before argv[1] is touched; the empty braces take the struct's
  // defaults, run_dialogue with nothing refused.
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  // This test must precede the two below, which look at the first argument alone: "--help extra"
  // refuses "extra", while "extra --help" falls through to the last return and refuses "extra" as
  // the first argument.
  if (argc > 2 && (first == "--help" || first == "--version")) {
    return {CommandLineRequest::refuse, argv[2]};
  }
  if (first == "--help") return {CommandLineRequest::show_help, {}};
  if (first == "--version") return {CommandLineRequest::show_version, {}};
  return {CommandLineRequest::refuse, first};
}

std::string version_text() {
  // FLEXFIT_VERSION has to be a macro for a string literal, since the three pieces are joined at
  // compile time.
  return "flexfit " FLEXFIT_VERSION "\n";
}

std::string help_text() {
  return "Usage: flexfit\n"
         "       flexfit --help | --version\n"
         "\n"
         "Form-free regression with smoothing splines: FLEXFIT fits a smoothing spline to one\n"
         "Y column of a data file and writes the fitted curve, or one of its derivatives, with\n"
         "optional confidence limits, to a results file.\n"
         "\n"
         "The dialogue drives it: it writes each question to standard output and reads the\n"
         "answer as one line from standard input, so it also runs from a file of answers\n"
         "(flexfit < answers.txt). Beyond the two below it takes no arguments.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Exit status: 0 after the normal end, 1 after an error report or an end with a\n"
         "message, 2 for an argument it does not take.\n"
         "\n"
         "The manual: man flexfit\n";
}

std::string refusal_text(std::string_view refused) {
  // The view is copied into a string first because + does not join a literal and a string_view.
  return "flexfit: unexpected argument '" + std::string(refused) +
         "' (usage: flexfit, flexfit --help or flexfit --version)\n";
}

}  // namespace flexfit::dialogue
