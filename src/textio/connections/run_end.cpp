// run_end.cpp - ENDRUN and REPORTERROR: the last line of a run, then every connection closed.
#include "textio/connections/run_end.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "math/domain_functions.h"
#include "textio/connections/connections.h"
#include "textio/connections/connections_internal.h"

namespace flexfit::textio {

namespace {

struct CodeMessage {
  std::string_view code;
  std::string_view message;
};

// One sentence per report code of the text layer; IO-09 is followed by its detail. The codes of
// the mathematical functions have theirs with the faults.
constexpr CodeMessage kMessages[] = {
    {"IO-07", "Invalid character in numeric input"},
    {"IO-11", "Input of the wrong type for a numeric item"},
    {"KO-06", "Integer input outside the 32-bit range"},
    {"IO-09", "File input/output failed"},
};

constexpr math::Fault kFaults[] = {
    math::Fault::sqrt_of_negative,    math::Fault::log_of_negative,
    math::Fault::log_of_zero,         math::Fault::beyond_range,
    math::Fault::zero_to_nonpositive, math::Fault::negative_to_fraction,
};

std::string_view message_of(std::string_view code) {
  for (const CodeMessage& m : kMessages) {
    if (m.code == code) return m.message;
  }
  for (math::Fault f : kFaults) {
    if (math::report_code(f) == code) return math::describe(f);
  }
  return "Run-time error";
}

// Appends `part` to the line, as far as it has room.
void append(std::array<char, kLineLength>& line, std::size_t& n, std::string_view part) {
  std::size_t k = std::min(part.size(), line.size() - n);
  std::memcpy(line.data() + n, part.data(), k);
  n += k;
}

[[noreturn]] void finish_run(int status) {
  detail::close_all_connections();
  throw RunEnded{status};
}

}  // namespace

[[noreturn]] void ENDRUN(std::optional<std::string_view> text) {
  detail::begin_run_end();
  if (text) PUTLINE(kScreen, *text);
  finish_run(text ? kFailedEndStatus : kNormalEndStatus);
}

[[noreturn]] void REPORTERROR(std::string_view code, std::string_view what) {
  detail::begin_run_end();
  std::array<char, kLineLength> line;
  std::size_t n = 0;
  append(line, n, "*ERR* ");
  append(line, n, code);
  append(line, n, " ");
  append(line, n, message_of(code));
  if (!what.empty()) {
    append(line, n, ": ");
    append(line, n, what);
  }
  PUTLINE(kScreen, std::string_view(line.data(), n));
  finish_run(kFailedEndStatus);
}

}  // namespace flexfit::textio
