// gnuplot_text.cpp - octal-escaped strings and round-trip numbers for gnuplot scripts.
#include "plot/gnuplot/gnuplot_text.h"

#include <array>
#include <charconv>

namespace flexfit::plot {

namespace {

bool passes_as_is(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// gnuplot reads three octal digits after a backslash, but four when the first is 0: a byte
// below 0100 is written with four, so that a digit after the escape is never taken into it.
void append_escape(std::string& out, unsigned char byte) {
  out += byte < 0100 ? "\\0" : "\\";
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string gnuplot_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (passes_as_is(c)) {
      out += c;
    } else {
      append_escape(out, static_cast<unsigned char>(c));
    }
  }
  return out + "\"";
}

std::string gnuplot_number(double value) {
  std::array<char, 32> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), r.ptr);
}

}  // namespace flexfit::plot
