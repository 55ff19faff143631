// line_cutting.h - how a stream of bytes is cut into lines, for GETLINE and any other reader.
#pragma once

#include "textio/connections/connections.h"

namespace flexfit::textio {

enum class LineCut {
  line,           // a line
  line_then_end,  // a line ended by byte 26: the input ends after it
  end_of_input,   // no line: the input has ended
};

inline constexpr int kEndOfInputByte = 26;  // Ctrl-Z

// Cuts the next line out of the bytes that `next_byte()` returns (0..255, or -1 at the end of the
// input) into `line`, by GETLINE's rules (connections.h): LF ends the line and a CR directly
// before it is dropped; byte 26 at the start of a line ends the input and after some characters
// ends the line (line_then_end); a last line without LF is a line; characters after the 256th
// are dropped. On a `console` a byte 26 anywhere ends the input: the rest of its line is read and
// dropped, and the characters before it are not used.
template <class NextByte>
LineCut cut_line(NextByte&& next_byte, bool console, Line& line) {
  line.length = 0;
  int n = 0;
  bool seen_any = false;  // any byte of this line, kept or dropped
  bool cr_last = false;   // the previous byte was a CR that is the last kept character
  for (;;) {
    const int b = next_byte();
    if (b < 0) {
      if (!seen_any) return LineCut::end_of_input;
      break;  // a last line without a line end
    }
    if (b == '\n') {
      if (cr_last) --n;
      break;
    }
    if (b == kEndOfInputByte) {
      if (console) {
        for (int rest = next_byte(); rest >= 0 && rest != '\n'; rest = next_byte()) {
        }
        return LineCut::end_of_input;
      }
      if (!seen_any) return LineCut::end_of_input;
      line.length = n;
      return LineCut::line_then_end;
    }
    seen_any = true;
    cr_last = false;
    if (n < kLineLength) {
      line.chars[n++] = static_cast<char>(b);
      cr_last = b == '\r';
    }
  }
  line.length = n;
  return LineCut::line;
}

}  // namespace flexfit::textio
