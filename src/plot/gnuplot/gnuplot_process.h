// gnuplot_process.h - gnuplot as a child process: a script in through a pipe, its words captured.
#pragma once

#include <string>
#include <string_view>

namespace flexfit::plot {

struct GnuplotRun {
  bool exited = false;  // ended by exit, not by a signal
  int status = -1;      // its exit status, when exited
  int signal = 0;       // the signal that ended it, when not
  std::string output;   // all it wrote to standard output and standard error
};

// Starts the gnuplot found on PATH, without a shell and ignoring every initialisation file
// (-d), reading `script` through a pipe as a script file that stops at its first error. Waits
// for it to end. Throws PlotError when it cannot be started; for a gnuplot that is not there,
// the message names the Debian package that provides it.
GnuplotRun run_gnuplot(std::string_view script);

// The last line gnuplot wrote that is not blank (its error, when it failed), or "".
std::string last_words(const GnuplotRun& run);

}  // namespace flexfit::plot
