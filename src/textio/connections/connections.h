// connections.h - the keyboard, the screen and the numbered file connections: lines in and out.
#pragma once

#include <array>
#include <string_view>

namespace flexfit::textio {

// Where a line comes from or goes to. The numbers of the two file connections are the
// program's own: 2 is the data file, 4 the results file.
enum Unit : int {
  kKeyboard = 0,     // standard input; always available
  kScreen = 1,       // standard output; always available
  kDataFile = 2,     // connected by OPENFILE with the data-file name
  kResultsFile = 4,  // connected by OPENFILE for each analysis, released by CLOSEFILE
};

// Longest line: on input the rest of a longer line is dropped; on output it is the record length.
inline constexpr int kLineLength = 256;

// One input line without its line end. Only chars[0 .. length) are meaningful.
struct Line {
  std::array<char, kLineLength> chars{};
  int length = 0;
  std::string_view text() const { return {chars.data(), static_cast<std::size_t>(length)}; }
};

// Reads the next line of `source` (kKeyboard or a numbered connection) into `line`.
// Returns true with a line, false at end of file (then `line.length` is 0 and the
// connection's end-of-file flag is set; every later call also returns false).
// Line end: LF ends the line; a CR directly before the LF is dropped; any other CR stays.
// Byte 26 at the start of a line is end of file; after some characters it ends the line and
// the next call reports end of file. At a console a byte 26 anywhere means end of file and the
// characters typed before it are not used; the console's own end of file (Ctrl-D) counts too.
// A last line without LF is a line. Characters after the 256th are dropped without notice.
// A numbered connection not yet open is opened first (see OPENFILE). Failures to open or read
// end the run with IO-09 and the system's description (a connection never set up by OPENFILE:
// "Bad file descriptor"); never returns an error.
bool GETLINE(Unit source, Line& line);

// Writes `chars` (at most kLineLength are used) and CR LF to `destination` (kScreen or a
// numbered connection). On a numbered connection the file is opened first if needed, and after
// every record the file is cut right after it, so no tail of an older, longer file survives.
// A record the system writes only in part ends the run with IO-09 (detail: disk full); any
// other failure to write or cut the file ends it with IO-09 and the system's description.
void PUTLINE(Unit destination, std::string_view chars);

// Connects numbered connection `connection` (kDataFile or kResultsFile) to a file.
// The name is `name_field` with leading and trailing blanks removed; if the environment holds a
// variable FLEXFIT_<name>, compared without regard to case, the variable's value is the name (a
// variable named like the file without the prefix changes nothing).
// Nothing is opened yet: the first GETLINE or PUTLINE opens the file at its start, not emptied.
// The data file is opened for reading only, so a missing one ends the run with IO-09 and nothing
// is created; the results file for reading and writing, created empty when missing. A
// connection already in use is released first. A name the system cannot take ends the run with
// IO-09.
void OPENFILE(Unit connection, std::string_view name_field);

// Closes the file (writes are unbuffered, so nothing is pending) and releases the connection
// (clearing its end-of-file flag). The file stays on disk. A connection not in use is left as
// it is.
void CLOSEFILE(Unit connection);

// Writes `text` to the screen without a line end, then reads from the keyboard up to and
// including the next LF and discards what was read. At end of the keyboard input it returns
// as if RETURN had been pressed.
void PAUSE(std::string_view text);

}  // namespace flexfit::textio
