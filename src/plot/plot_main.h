// plot_main.h - flexfit-plot's entry as a function.
#pragma once

namespace flexfit::plot {

// Runs the command: --help and --version print to standard output; a picture is drawn and
// written, with notes (a band not drawn, data records not used) on standard error. A failure is
// one line on standard error, and nothing is written. Returns the exit status: 0, or 1 after a
// failure (kStatusFailed), 2 after a wrong command line (kStatusUsage).
int flexfit_plot_main(int argc, char** argv);

}  // namespace flexfit::plot
