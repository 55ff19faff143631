// connections.cpp - lines from and to the keyboard, the screen and the numbered file connections.
#include "textio/connections/connections.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/connections/connections_internal.h"
#include "textio/connections/line_cutting.h"
#include "textio/connections/run_end.h"
#include "textio/connections/system_io.h"
#include "textio/files/file_names.h"

namespace flexfit::textio {

namespace {

constexpr int kBufferSize = 4096;
constexpr int kNameCapacity = 4096;

// Bytes read from a file descriptor but not yet used.
struct ReadBuffer {
  std::array<char, kBufferSize> bytes{};
  int pos = 0;
  int len = 0;
};

// One place lines come from or go to. The keyboard and the screen are always "open".
struct Connection {
  bool connected = false;  // numbered connections: OPENFILE was called
  bool open = false;       // the file itself is open (fd valid)
  bool regular = false;    // a regular file, so it can be cut after each record
  int fd = -1;
  std::array<char, kNameCapacity + 1> name{};  // NUL-terminated resolved name
  ReadBuffer in;
  bool eof = false;       // end of file has been reported
  bool eof_next = false;  // a byte 26 ended the last line: the next read is end of file
};

constexpr int kUnitCount = 5;

struct TextLayerState {
  std::array<Connection, kUnitCount> units;
  bool ending = false;  // the run is ending: screen failures are ignored
};

TextLayerState& state() {
  static TextLayerState s;
  return s;
}

// The keyboard's or a numbered connection's state; nullptr for the screen or any other unit.
Connection* connection_of(Unit unit) {
  if (unit != kKeyboard && unit != kDataFile && unit != kResultsFile) return nullptr;
  return &state().units[unit];
}

[[noreturn]] void report_system_failure(int err) {
  REPORTERROR("IO-09", std::strerror(err));
}

// The data file is only ever read, so it is opened for reading alone: a file the user may not
// write can be used, and a mistyped name creates nothing (the open fails, IO-09). The results
// file is opened for reading and writing and created when missing.
// Past a file-size limit the system would kill the process unless SIGXFSZ is ignored, as the
// program entry does (ignore_write_signals): then the write fails and ends the run with the
// IO-09 report like a full disk.
void open_now(Unit unit, Connection& c) {
  const int flags = unit == kDataFile ? O_RDONLY : (O_RDWR | O_CREAT);
  int fd = ::open(c.name.data(), flags, 0666);
  if (fd < 0) report_system_failure(errno);
  struct stat st {};
  c.regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  c.fd = fd;
  c.open = true;
}

// A numbered connection used before OPENFILE is a programming error of the caller; the
// system's words for it are "bad file descriptor".
void ensure_open(Unit unit, Connection& c) {
  if (unit == kKeyboard || c.open) return;
  if (!c.connected) report_system_failure(EBADF);
  open_now(unit, c);
}

bool is_console(Unit unit) {
  return unit == kKeyboard && detail::is_terminal(STDIN_FILENO);
}

// Refills the buffer; returns false at the end of the input.
bool refill(Unit unit, Connection& c) {
  c.in.pos = 0;
  c.in.len = 0;
  int fd = unit == kKeyboard ? STDIN_FILENO : c.fd;
  for (;;) {
    const long n = detail::read_bytes(fd, c.in.bytes.data(), kBufferSize);
    if (n > 0) {
      c.in.len = static_cast<int>(n);
      return true;
    }
    if (n == 0) return false;
    // A closed standard input has nothing to read: the same as one that ends at once.
    if (unit == kKeyboard && errno == EBADF) return false;
    if (errno != EINTR) report_system_failure(errno);
  }
}

// Next byte of the input, or -1 at its end.
int next_byte(Unit unit, Connection& c) {
  if (c.in.pos == c.in.len && !refill(unit, c)) return -1;
  return static_cast<unsigned char>(c.in.bytes[c.in.pos++]);
}

// Drops bytes up to and including the next LF (or to the end of the input).
void skip_to_line_end(Unit unit, Connection& c) {
  for (int b = next_byte(unit, c); b >= 0 && b != '\n'; b = next_byte(unit, c)) {
  }
}

bool end_of_file(Connection& c, Line& line) {
  c.eof = true;
  line.length = 0;
  return false;
}

// Writes all of `bytes` to `fd`; false (with err) when the system wrote it only in part.
bool write_all(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    const long n = detail::write_bytes(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

[[noreturn]] void report_write_failure(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) REPORTERROR("IO-09", "disk full");
  report_system_failure(err);
}

void release(Connection& c) {
  if (c.open) ::close(c.fd);
  c = Connection{};
}

}  // namespace

bool GETLINE(Unit source, Line& line) {
  line.length = 0;
  Connection* cp = connection_of(source);
  if (cp == nullptr) report_system_failure(EBADF);
  Connection& c = *cp;
  if (c.eof || c.eof_next) return end_of_file(c, line);
  ensure_open(source, c);
  const LineCut cut = cut_line([&] { return next_byte(source, c); }, is_console(source), line);
  if (cut == LineCut::end_of_input) return end_of_file(c, line);
  if (cut == LineCut::line_then_end) c.eof_next = true;
  return true;
}

void PUTLINE(Unit destination, std::string_view chars) {
  std::array<char, kLineLength + 2> record;
  std::size_t n = std::min<std::size_t>(chars.size(), kLineLength);
  std::memcpy(record.data(), chars.data(), n);
  record[n] = '\r';
  record[n + 1] = '\n';
  std::string_view bytes(record.data(), n + 2);
  if (destination == kScreen) {
    detail::write_screen(bytes);
    return;
  }
  Connection* cp = connection_of(destination);
  if (cp == nullptr || destination == kKeyboard) report_system_failure(EBADF);
  Connection& c = *cp;
  ensure_open(destination, c);
  if (c.in.pos < c.in.len) {
    // Bytes read ahead but not used: write where the reading stopped. A pipe or a terminal has
    // no place to go back to; anywhere else a failed seek would put the record elsewhere.
    if (::lseek(c.fd, -static_cast<off_t>(c.in.len - c.in.pos), SEEK_CUR) < 0 && errno != ESPIPE) {
      report_system_failure(errno);
    }
  }
  c.in = ReadBuffer{};
  int err = 0;
  if (!write_all(c.fd, bytes, err)) report_write_failure(err);
  if (c.regular) {
    off_t here = ::lseek(c.fd, 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(c.fd, here) != 0) report_system_failure(errno);
  }
}

void OPENFILE(Unit connection, std::string_view name_field) {
  Connection* cp = connection_of(connection);
  if (cp == nullptr || connection == kKeyboard) report_system_failure(EBADF);
  Connection& c = *cp;
  release(c);
  const std::string_view resolved = detail::resolve_file_name(name_field);
  if (resolved.size() > kNameCapacity) report_system_failure(ENAMETOOLONG);
  // std::copy, not memcpy: the view of a blank name may hold a null pointer.
  std::copy(resolved.begin(), resolved.end(), c.name.begin());
  c.name[resolved.size()] = '\0';
  c.connected = true;
}

void CLOSEFILE(Unit connection) {
  Connection* cp = connection_of(connection);
  if (cp == nullptr || connection == kKeyboard) return;
  release(*cp);
}

void PAUSE(std::string_view text) {
  detail::write_screen(text);
  Connection& k = state().units[kKeyboard];
  if (k.eof || k.eof_next) return;
  if (next_byte(kKeyboard, k) < 0) {
    k.eof = true;  // the input has ended: go on as if RETURN was pressed
    return;
  }
  --k.in.pos;
  skip_to_line_end(kKeyboard, k);
}

namespace detail {

void write_screen(std::string_view chars) {
  // A screen piped to a reader that has gone ends the run like a full one, through the report,
  // once SIGPIPE is ignored (ignore_write_signals).
  std::fflush(stdout);  // anything the process printed by other means comes first
  int err = 0;
  if (!write_all(STDOUT_FILENO, chars, err) && !state().ending) report_write_failure(err);
}

void begin_run_end() {
  state().ending = true;
}

void close_all_connections() {
  TextLayerState& s = state();
  std::fflush(stdout);
  release(s.units[kDataFile]);
  release(s.units[kResultsFile]);
  s.ending = false;
}

void reset_connections() {
  TextLayerState& s = state();
  for (Connection& c : s.units) release(c);
  s.ending = false;
}

void forget_keyboard_input() {
  state().units[kKeyboard] = Connection{};
}

}  // namespace detail

}  // namespace flexfit::textio
