// in_process.h - running the program in-process: keyboard from bytes, screen into a buffer.
#pragma once

#include <string>
#include <string_view>

// The test seam of the text layer (tests/support/textio/text_layer_seam.cpp): a program that
// links it reads and writes through it in place of the system calls of system_io.cpp.
namespace flexfit::textio {

// Closes every numbered connection (writing nothing more), clears every end-of-file flag and
// pending line state, and puts the keyboard and the screen back on standard input and output.
// Sets the signal dispositions the program entry sets. Call before each in-process run.
void reset_text_layer();

// From now on the keyboard reads a copy of `bytes`, by the rules of a redirected file.
void use_keyboard_bytes(std::string_view bytes);

// From now on screen output is appended to `*sink` (nullptr: back to standard output).
// The sink must outlive its use.
void capture_screen(std::string* sink);

// Fault injection: the n-th write to a file or the screen from now on (n >= 1) is written only
// in part, as on a full disk. 0 switches it off. reset_text_layer switches it off too.
void fail_nth_write(int n);

}  // namespace flexfit::textio
