// run_end.cpp - ENDRUN and REPORTERROR (first cut: the screen only, no connections yet).
#include "textio/run_end.h"

#include <cstdio>
#include <string>

namespace flexfit::textio {

[[noreturn]] void ENDRUN(std::optional<std::string_view> text) {
  if (text) {
    std::string line(*text);
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  throw RunEnded{};
}

[[noreturn]] void REPORTERROR(std::string_view code, std::string_view detail) {
  std::string line = "*ERR* ";
  line += code;
  line += ' ';
  line += detail.empty() ? std::string_view("run-time error") : detail;
  ENDRUN(line);
}

}  // namespace flexfit::textio
