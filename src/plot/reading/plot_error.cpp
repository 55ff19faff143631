// plot_error.cpp - names shown in messages without breaking the line.
#include "plot/reading/plot_error.h"

namespace flexfit::plot {

// Rewrites control characters so that a text fits in a one-line message; quoted adds single quotes
// for names. Byte 0x1b, for example, becomes \033. Bytes from 0x80 up pass unchanged, which keeps
// UTF-8 names readable, and so does a backslash.
std::string one_line(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += c;
    }
  }
  return out;
}

std::string quoted(std::string_view name) {
  return "'" + one_line(name) + "'";
}

}  // namespace flexfit::plot
