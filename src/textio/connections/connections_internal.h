// connections_internal.h - what the end of the run and the test seam need from the connections.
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

// Closes every numbered connection and forgets every end-of-file flag and every byte read
// ahead, the keyboard's included: the text layer as at the start of a run. For runs of the
// program in-process (the test seam), one after another.
void reset_connections();

// Forgets the keyboard's bytes read ahead and its end-of-file flag (the test seam, when it
// gives the keyboard new bytes).
void forget_keyboard_input();

}  // namespace flexfit::textio::detail
