// connections_internal.h - what the end of the run needs from the connection layer.
#pragma once

#include <string_view>

namespace flexfit::textio::detail {

// Writes `chars` to the screen as they are (no line end added). A failure ends the run with
// IO-09, except while the run is already ending, when it is ignored.
void write_screen(std::string_view chars);

// Marks the run as ending: screen failures are ignored until close_all_connections, so the
// report of a failing screen cannot report itself again.
void begin_run_end();

// Closes every numbered connection (writes are unbuffered, so nothing is pending).
void close_all_connections();

}  // namespace flexfit::textio::detail
