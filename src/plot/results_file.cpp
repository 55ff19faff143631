// results_file.cpp - the header, the 24-column fields and the checks of a results file.
#include "plot/results_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "plot/plot_error.h"
#include "textio/free_form_reader.h"

namespace flexfit::plot {

namespace {

constexpr std::size_t kFieldWidth = 24;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The words are views into `s`, so they hold only as long as its characters do.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    // Blanks at the end of `s` leave i == start, and this test keeps them from adding an empty
    // word.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool header_is(std::string_view line, std::initializer_list<std::string_view> names) {
  const auto w = words(line);
  // The four-iterator form also compares the lengths, so a missing or an extra word fails just as
  // a wrong one does. Order and letter case count.
  return std::equal(w.begin(), w.end(), names.begin(), names.end());
}

// One field: blanks, then a number of the free-form rules or a text of the writer's non-finite
// values. False when it holds anything else.
bool field_value(std::string_view field, double& value) {
  while (!field.empty() && is_blank(field.front())) field.remove_prefix(1);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The non-finite texts must match the whole rest of the field, in lower case; anything else is
  // left to free_form_double.
  if (field == "nan") {
    value = nan;
  } else if (field == "-nan") {
    value = -nan;
  } else if (field == "inf") {
    value = kInf;
  } else if (field == "-inf") {
    value = -kInf;
  } else {
    return textio::free_form_double(field, value);
  }
  return true;
}

// The lines of `text`: LF ends a line, a CR before it is dropped; no empty last line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    // Without a further LF, lf is npos and substr takes all that is left. An empty line between
    // two LFs is kept, which parse_results_lines relies on for its line numbers.
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

ResultsTable parse_results_lines(std::string_view text, std::string_view name) {
  const std::string shown = quoted(name);
  const std::vector<std::string_view> lines = lines_of(text);
  ResultsTable table;
  // The header has to be the very first line: a blank line before it is not skipped.
  if (!lines.empty() && header_is(lines[0], {"X", "Y", "PRED", "LOWER", "UPPER"})) {
    table.layout = ResultsLayout::curve;
  } else if (!lines.empty() && header_is(lines[0], {"X", "DERIV", "LOWER", "UPPER"})) {
    table.layout = ResultsLayout::derivative;
  } else {
    throw PlotError(shown +
                    " is not a results file: its first line is neither X Y PRED LOWER UPPER" +
                    " nor X DERIV LOWER UPPER");
  }
  const std::size_t fields = table.layout == ResultsLayout::curve ? 5 : 4;

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = without_trailing_blanks(lines[i]);
    if (line.empty()) continue;
    const std::string where = shown + ", line " + std::to_string(i + 1);
    // Tested before the count, so that the division below is exact. In a curve file a line of 100
    // characters stops here, while one of 96 passes and is then refused as 4 numbers instead of 5.
    if (line.size() % kFieldWidth != 0) {
      throw PlotError(where + ": not a line of 24-column numbers, so not a results file");
    }
    if (line.size() / kFieldWidth != fields) {
      throw PlotError(where + ": " + std::to_string(line.size() / kFieldWidth) +
                      " numbers where the header names " + std::to_string(fields));
    }
    double v[5] = {};
    for (std::size_t f = 0; f < fields; ++f) {
      // Field f = 1 starts at offset 24 and is reported as columns 25-48, counted from 1.
      if (!field_value(line.substr(f * kFieldWidth, kFieldWidth), v[f])) {
        throw PlotError(where + ", columns " + std::to_string(f * kFieldWidth + 1) + "-" +
                        std::to_string((f + 1) * kFieldWidth) + ": not a number");
      }
    }
    if (table.layout == ResultsLayout::curve) {
      table.rows.push_back({v[0], v[1], v[2], v[3], v[4]});
    } else {
      // With no Y in this layout the values move up one place: v[1] is the estimate, v[2] and v[3]
      // the bounds.
      table.rows.push_back({v[0], std::numeric_limits<double>::quiet_NaN(), v[1], v[2], v[3]});
    }
  }

  return table;
}

ResultsTable parse_results(std::string_view text, std::string_view name) {
  ResultsTable table = parse_results_lines(text, name);
  const std::string shown = quoted(name);
  // Must come before the all_of test, which is true for an empty table and would report a rejected
  // fit.
  if (table.rows.empty()) throw PlotError(shown + " holds no point: there is nothing to draw");
  // A single estimate that is not NaN, even an infinite one, lets the table through; NaN in the
  // other columns is not looked at.
  if (std::all_of(table.rows.begin(), table.rows.end(),
                  [](const ResultsRow& r) { return std::isnan(r.estimate); })) {
    throw PlotError(shown + " is the results file of a rejected fit: every " +
                    (table.layout == ResultsLayout::curve ? "PRED" : "DERIV") +
                    " is nan, so there is nothing to draw");
  }
  return table;
}

void refuse_too_long(std::string_view name) {
  // The 1 MiB is written out here and has to follow kMaxResultsFileBytes if that changes.
  throw PlotError(quoted(name) + " is not a results file: it is larger than 1 MiB");
}

ResultsTable read_results_file(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PlotError("cannot open " + quoted(name) + ": " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal arrived before any data was read: nothing is lost, so the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      throw PlotError("cannot read " + quoted(name) + ": " + std::strerror(err));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each chunk, so `text` never exceeds the limit by more than one buffer; exactly
    // 1 MiB is still accepted.
    if (text.size() > kMaxResultsFileBytes) {
      ::close(fd);
      refuse_too_long(name);
    }
  }
  ::close(fd);
  return parse_results(text, name);
}

}  // namespace flexfit::plot
