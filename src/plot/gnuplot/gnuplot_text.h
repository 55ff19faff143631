// gnuplot_text.h - user texts and numbers written into a gnuplot script as data, never as code.
#pragma once

#include <string>
#include <string_view>

namespace flexfit::plot {

// `text` as a gnuplot double-quoted string: letters, digits and blanks as they are, every other
// byte (quotes, backslash, backquote, @, $, newline, bytes of UTF-8 sequences...) as an octal
// escape. gnuplot runs a backquoted text as a shell command anywhere outside single quotes and
// expands @ macros, so the script must hold neither of them raw; the escapes give the string
// the same bytes back, and a newline draws as a line break.
std::string gnuplot_string(std::string_view text);

// A finite double in the shortest form that reads back to the same double (1e-05, 76.1).
std::string gnuplot_number(double value);

}  // namespace flexfit::plot
