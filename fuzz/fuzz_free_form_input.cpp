// fuzz_free_form_input.cpp - READLIST on arbitrary bytes, compared call by call with the
// plain model of free_form_model.h.
//
// Input: byte 0 chooses the call: bits 0-3 modulo 12 give the item list (0: one integer,
// k: k doubles), bit 4 asks for the end branch, bit 5 reads from the data file instead of the
// keyboard. The other bytes are the source. READLIST is called again and again until the run
// ends or the end of the source is met.
//
// Checked after every call: the outcome (normal, end of file, or the code of the report line
// that ended the run) and every item (untouched, or the value the model gives) are the model's;
// a report is one line and ends the run with the failure status; nothing else reaches the
// screen. Beyond the doubles the reader may give the largest double (overflow) or 0
// (underflow); a subnormal value may also be read as 0.
#include <unistd.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "free_form_model.h"
#include "textio/connections/connections.h"
#include "textio/connections/run_end.h"
#include "textio/in_process.h"
#include "textio/input/free_form_input.h"

namespace {

namespace t = flexfit::textio;
namespace m = flexfit::fuzz;

constexpr int kMaxDoubles = 11;
constexpr int kMaxCalls = 300;                                  // bounds the run, not the input
constexpr std::uint64_t kSentinelBits = 0x7ff8dead0000beefULL;  // a NaN no reading can give
constexpr std::int32_t kIntSentinel = 0x5a5a5a5a;

[[noreturn]] void fail(const char* what, int call, std::string_view detail = {}) {
  std::fprintf(stderr, "FINDING: %s (call %d) [%.*s]\n", what, call,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

double sentinel() {
  double d;
  std::memcpy(&d, &kSentinelBits, sizeof d);
  return d;
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool double_matches(double got, const m::ModelItem& want) {
  if (!want.set) return same_bits(got, sentinel());
  const m::ModelValue& v = want.value;
  switch (v.kind) {
    case m::ModelValue::exact:
      return same_bits(got, v.real);
    case m::ModelValue::overflow:
      return got == v.real * DBL_MAX;
    case m::ModelValue::underflow:
      return got == 0.0;
    case m::ModelValue::subnormal:
      return same_bits(got, v.real) || got == 0.0;
    default:
      return false;
  }
}

std::string describe(double got, const m::ModelItem& want) {
  char msg[160];
  std::snprintf(msg, sizeof msg, "got %.17g, model: %s kind %d value %.17g", got,
                want.set ? "set" : "untouched", static_cast<int>(want.value.kind), want.value.real);
  return msg;
}

// The code of a one-line report, or fail.
std::string report_code(std::string_view screen, int call) {
  if (screen.size() < 14 || screen.substr(0, 6) != "*ERR* " || screen[11] != ' ') {
    fail("run ended without a report line", call, screen);
  }
  if (screen.find("\r\n") != screen.size() - 2) fail("report is not one line", call, screen);
  return std::string(screen.substr(6, 5));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int kind = (data[0] & 0x0f) % 12;  // 0: one integer, k: k doubles
  const bool integers = kind == 0;
  const std::size_t count = integers ? 1 : static_cast<std::size_t>(kind);
  const bool end_branch = (data[0] & 0x10) != 0;
  const bool from_file = (data[0] & 0x20) != 0;
  const std::string_view src(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string screen;
  t::reset_text_layer();
  t::capture_screen(&screen);
  t::Unit unit = t::kKeyboard;
  std::string path;
  if (from_file) {
    const char* root = std::getenv("FLEXFIT_FUZZ_TMP");  // set by fuzz/run.sh
    path = (root != nullptr ? std::string(root) : std::filesystem::temp_directory_path().string()) +
           "/flexfit_fuzz_reader_" + std::to_string(::getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) fail("cannot write the fuzz data file", 0);
    std::fwrite(src.data(), 1, src.size(), f);
    std::fclose(f);
    t::OPENFILE(t::kDataFile, path);
    unit = t::kDataFile;
    t::use_keyboard_bytes("");
  } else {
    t::use_keyboard_bytes(src);
  }

  std::array<double, kMaxDoubles> reals;
  reals.fill(sentinel());
  std::int32_t integer = kIntSentinel;
  std::vector<t::ListItem> items;
  if (integers) {
    items.emplace_back(&integer);
  } else {
    for (std::size_t k = 0; k < count; ++k) items.emplace_back(&reals[k]);
  }

  m::ModelLines model_lines(src);
  std::vector<m::ModelItem> model_items(count);

  for (int call = 0; call < kMaxCalls; ++call) {
    bool ended = false;
    t::ReadOutcome outcome = t::ReadOutcome::normal;
    try {
      outcome = t::READLIST(unit, items, end_branch);
    } catch (const t::RunEnded& end) {
      ended = true;
      if (end.status != t::kFailedEndStatus) fail("a report ends with a success status", call);
    }
    const m::ModelCall want = m::ModelReader(model_lines, model_items, integers, end_branch).run();

    if (ended) {
      const std::string code = report_code(screen, call);
      if (want.outcome != m::ModelOutcome::report)
        fail("reported where the model reads", call, screen);
      if (code != want.code)
        fail("report code differs from the model's", call, screen + " model " + want.code);
    } else {
      if (!screen.empty()) fail("screen output from a reading that went on", call, screen);
      if (want.outcome == m::ModelOutcome::report) {
        fail("read where the model reports", call, want.code);
      }
      const bool eof = outcome == t::ReadOutcome::end_of_file;
      if (eof != (want.outcome == m::ModelOutcome::end_of_file)) {
        fail("end of file differs from the model's", call);
      }
      if (eof && !end_branch) fail("end-of-file outcome without an end branch", call);
    }
    for (std::size_t k = 0; k < count; ++k) {
      if (integers) {
        const m::ModelItem& w = model_items[0];
        const bool ok = w.set ? integer == w.value.integer : integer == kIntSentinel;
        if (!ok) fail("integer differs from the model's", call, std::to_string(integer));
      } else if (!double_matches(reals[k], model_items[k])) {
        fail("double differs from the model's", call, describe(reals[k], model_items[k]));
      }
    }
    if (ended || outcome == t::ReadOutcome::end_of_file) break;
  }
  t::reset_text_layer();
  if (from_file) ::unlink(path.c_str());
  return 0;
}
