// write_signals.h - writes that fail end the run through the report, not through a signal.
#pragma once

namespace flexfit::textio {

// Ignores SIGPIPE (a screen piped to a reader that has gone) and SIGXFSZ (a file past the
// size limit), so that such a write fails and ends the run with the IO-09 report, like a full
// disk, instead of killing the process. Called once at the program entry.
void ignore_write_signals();

}  // namespace flexfit::textio
