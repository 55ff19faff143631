// system_io.cpp - the connection layer's reads and writes, made by the system itself.
// Holds nothing else, so that a program linking the test seam never takes it in.
#include "textio/connections/system_io.h"

#include <unistd.h>

namespace flexfit::textio::detail {

long read_bytes(int fd, char* buffer, std::size_t capacity) {
  return static_cast<long>(::read(fd, buffer, capacity));
}

long write_bytes(int fd, const char* bytes, std::size_t size) {
  return static_cast<long>(::write(fd, bytes, size));
}

bool is_terminal(int fd) {
  return ::isatty(fd) == 1;
}

}  // namespace flexfit::textio::detail
