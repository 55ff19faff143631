// run_end.h - the two ways a run stops from deep inside: ENDRUN and REPORTERROR.
#pragma once

#include <optional>
#include <string_view>

namespace flexfit::textio {

// Exit status of the process: the normal end, or an end a script must not take for success
// (an error report, or an end with a message: the results file may never have been written).
inline constexpr int kNormalEndStatus = 0;
inline constexpr int kFailedEndStatus = 1;

// Thrown by ENDRUN and REPORTERROR after every connection is closed and its output complete.
// Only the program entry catches it; it then returns `status` as the exit status. Unwinding
// instead of calling exit() lets tests and fuzzers run the whole program in-process.
struct RunEnded {
  int status = kNormalEndStatus;
};

// Writes the text (if any) to the screen followed by CR LF, closes all connections, and ends
// the run: with kNormalEndStatus without a text, kFailedEndStatus with one (every message
// FLEXFIT ends with refuses an answer). Does not return.
[[noreturn]] void ENDRUN(std::optional<std::string_view> text);

// Writes the report line "*ERR* <code> <message>" (the message names the fault of the code,
// with the detail filled in where the code has one), closes all connections, and ends the
// run with kFailedEndStatus. Does not return. Codes: IO-07, IO-09, IO-11, KO-02, KO-06, LI-01,
// LI-03, LI-04, EX-01, EX-02.
[[noreturn]] void REPORTERROR(std::string_view code, std::string_view detail = {});

}  // namespace flexfit::textio
