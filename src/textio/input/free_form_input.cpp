// free_form_input.cpp - READLIST and READTEXT: the free-form rules on the program's connections.
#include "textio/input/free_form_input.h"

#include <algorithm>

#include "textio/connections/run_end.h"
#include "textio/input/free_form_reader.h"

namespace flexfit::textio {

namespace {

// The lines of a connection, through GETLINE (whose failures end the run).
class ConnectionLines final : public LineSource {
 public:
  explicit ConnectionLines(Unit unit) : unit_(unit) {}
  bool next_line(Line& line) override { return GETLINE(unit_, line); }

 private:
  Unit unit_;
};

// A refusal, and an end of file the caller does not handle, end the run.
ReadOutcome finish(const FreeFormRead& read, bool end_branch) {
  if (!read.refusal.empty()) REPORTERROR(read.refusal);
  if (read.outcome == ReadOutcome::end_of_file && !end_branch) REPORTERROR("IO-09", "end of file");
  return read.outcome;
}

}  // namespace

ReadOutcome READLIST(Unit source, std::span<const ListItem> items, bool end_branch) {
  ConnectionLines lines(source);
  return finish(read_free_form(lines, items), end_branch);
}

ReadOutcome READLIST(Unit source, std::initializer_list<ListItem> items, bool end_branch) {
  return READLIST(source, std::span<const ListItem>(items.begin(), items.size()), end_branch);
}

ReadOutcome READLIST(Unit source, std::span<double> items, bool end_branch) {
  ConnectionLines lines(source);
  return finish(read_free_form(lines, items), end_branch);
}

ReadOutcome READTEXT(Unit source, int w, std::span<char> target) {
  Line line;
  if (!GETLINE(source, line)) REPORTERROR("IO-09", "end of file");
  const int width = std::max(w, 0);
  const int length = static_cast<int>(target.size());
  // The line is read as if extended with blanks to any width.
  auto column = [&](int c) { return c < line.length ? line.chars[c] : ' '; };
  if (width >= length) {
    for (int k = 0; k < length; ++k) target[k] = column(width - length + k);
  } else {
    for (int k = 0; k < length; ++k) target[k] = k < width ? column(k) : ' ';
  }
  return ReadOutcome::normal;
}

}  // namespace flexfit::textio
