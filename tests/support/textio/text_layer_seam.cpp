// text_layer_seam.cpp - the text layer's reads and writes for in-process runs: a keyboard fed
// from bytes, a screen kept in memory, and one write that fails as on a full disk.
// Linked in place of src/textio/connections/system_io.cpp (it defines the same three functions).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "textio/connections/connections_internal.h"
#include "textio/connections/system_io.h"
#include "textio/connections/write_signals.h"
#include "textio/in_process.h"

namespace flexfit::textio {
namespace {

struct SeamState {
  bool keyboard_from_bytes = false;
  std::string keyboard_bytes;
  std::size_t keyboard_pos = 0;
  std::string* screen_sink = nullptr;
  int writes_until_fault = 0;  // 0: no fault injected
  bool disk_full = false;      // the faulty write is done: the next write finds the disk full
};

SeamState& seam() {
  static SeamState s;
  return s;
}

}  // namespace

namespace detail {

long read_bytes(int fd, char* buffer, std::size_t capacity) {
  SeamState& s = seam();
  if (fd != STDIN_FILENO || !s.keyboard_from_bytes)
    return static_cast<long>(::read(fd, buffer, capacity));
  const std::size_t n = std::min(capacity, s.keyboard_bytes.size() - s.keyboard_pos);
  std::memcpy(buffer, s.keyboard_bytes.data() + s.keyboard_pos, n);
  s.keyboard_pos += n;
  return static_cast<long>(n);
}

long write_bytes(int fd, const char* bytes, std::size_t size) {
  SeamState& s = seam();
  if (s.disk_full) {
    s.disk_full = false;
    errno = ENOSPC;
    return -1;
  }
  if (s.writes_until_fault > 0 && --s.writes_until_fault == 0) {
    size /= 2;  // written in part; the rest meets a full disk
    s.disk_full = size > 0;
  }
  if (fd == STDOUT_FILENO && s.screen_sink != nullptr) {
    s.screen_sink->append(bytes, size);
    return static_cast<long>(size);
  }
  if (size == 0) return 0;
  return static_cast<long>(::write(fd, bytes, size));
}

bool is_terminal(int fd) {
  if (fd == STDIN_FILENO && seam().keyboard_from_bytes) return false;
  return ::isatty(fd) == 1;
}

}  // namespace detail

void reset_text_layer() {
  detail::reset_connections();
  seam() = SeamState{};
  ignore_write_signals();  // as the program entry does
}

void use_keyboard_bytes(std::string_view bytes) {
  SeamState& s = seam();
  s.keyboard_from_bytes = true;
  s.keyboard_bytes.assign(bytes);
  s.keyboard_pos = 0;
  detail::forget_keyboard_input();
}

void capture_screen(std::string* sink) {
  seam().screen_sink = sink;
}

void fail_nth_write(int n) {
  seam().writes_until_fault = std::max(n, 0);
  seam().disk_full = false;
}

}  // namespace flexfit::textio
