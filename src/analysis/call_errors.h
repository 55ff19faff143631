// call_errors.h - how the library's calls word and throw their errors.
#pragma once

#include <charconv>
#include <string>

#include "flexfit/flexfit.h"

namespace flexfit::analysis {

// A value as a message shows it: the shortest text that reads back as the same double.
inline std::string shown(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// Input that breaks the rules.
[[noreturn]] inline void refuse(const std::string& message) {
  throw Error(Error::Kind::argument, message);
}

// A result the numerics cannot stand behind.
[[noreturn]] inline void fail(const std::string& message) {
  throw Error(Error::Kind::fit, message);
}

}  // namespace flexfit::analysis
