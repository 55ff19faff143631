// system_io.h - the system calls the connection layer makes for the keyboard, screen and files.
#pragma once

#include <cstddef>

namespace flexfit::textio::detail {

// The program links system_io.cpp, which makes the calls themselves. Tests, benchmarks and
// fuzzers may link a seam in its place (tests/support), which can feed the keyboard from bytes,
// keep the screen in memory and fail a write: this is the only place where the text layer
// meets the system for bytes, and the program carries nothing of the seam.

// As ::read: bytes read into buffer, 0 at the end of the input, -1 with errno set.
long read_bytes(int fd, char* buffer, std::size_t capacity);

// As ::write: bytes written (perhaps fewer than size), -1 with errno set.
long write_bytes(int fd, const char* bytes, std::size_t size);

// As ::isatty: whether fd is a terminal.
bool is_terminal(int fd);

}  // namespace flexfit::textio::detail
