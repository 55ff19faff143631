// observations_file.cpp - data file records through the program's free-form reader.
#include "plot/picture/observations_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "plot/reading/plot_error.h"
#include "textio/connections/line_cutting.h"
#include "textio/input/free_form_reader.h"

namespace flexfit::plot {

namespace {

// Reads the observations of one Y column by pulling records through the free-form reader.
// FileLines supplies that reader with lines from a buffered descriptor, read_record fills one
// record's values, and read_observations keeps the pairs to draw. One FileLines serves the whole
// run, because it holds the read position and the line count that error messages quote.
constexpr int kMaxRecords = 1000;
constexpr int kMaxValues = 11;  // X and at most 10 Y values

// The lines of a file opened read-only, cut by the program's line rules. Counts the lines.
class FileLines final : public textio::LineSource {
 public:
  explicit FileLines(const std::string& name) : name_(name) {
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw PlotError("cannot open " + quoted(name) + ": " + std::strerror(errno));
  }
  ~FileLines() { ::close(fd_); }
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  bool next_line(textio::Line& line) override {
    if (ended_) return false;
    const textio::LineCut cut = textio::cut_line([this] { return next_byte(); }, false, line);
    if (cut == textio::LineCut::end_of_input) {
      ended_ = true;
      return false;
    }
    // This line is still handed over; the next call returns false without reading again.
    if (cut == textio::LineCut::line_then_end) ended_ = true;
    ++line_number_;
    return true;
  }

  int line_number() const { return line_number_; }

 private:
  // Returns the next byte as 0 to 255, or -1 at the end of the file. The cast to unsigned char
  // keeps a byte 0xFF from looking like that -1.
  int next_byte() {
    while (pos_ == len_) {
      const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw PlotError("cannot read " + quoted(name_) + ": " + std::strerror(errno));
      if (n == 0) return -1;
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
  }

  std::string name_;
  int fd_ = -1;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  int line_number_ = 0;
};

std::string refusal_text(std::string_view code) {
  if (code == "IO-11") return "a logical value, text or complex pair where a number belongs";
  return "a value that is not a number";
}

// Reads one record into `values` (zeros first: a null value leaves 0). False at the end.
bool read_record(FileLines& lines, std::span<double> values, const std::string& name) {
  std::fill(values.begin(), values.end(), 0.0);
  const textio::FreeFormRead read = textio::read_free_form(lines, values);
  if (!read.refusal.empty()) {
    throw PlotError(quoted(name) + ", line " + std::to_string(lines.line_number()) + ": " +
                    refusal_text(read.refusal));
  }
  // Any other outcome ends the reading, and the values filled so far are not counted as a record.
  return read.outcome == textio::ReadOutcome::normal;
}

}  // namespace

Observations read_observations(const DataOverlay& data) {
  FileLines lines(data.file);
  std::array<double, kMaxValues> buffer{};
  // Slot 0 is X and slots 1 to y_count are the Y values, so `column` indexes the span directly.
  // y_count must not exceed 10, the room left in the buffer.
  const std::span<double> values(buffer.data(), static_cast<std::size_t>(1 + data.y_count));
  Observations out;
  while (out.records < kMaxRecords && read_record(lines, values, data.file)) {
    ++out.records;
    const double y = values[static_cast<std::size_t>(data.column)];
    // With a missing code of -99, a Y of -98 or less is left out and -97.5 is kept. A record left
    // out here has still been counted towards the limit.
    if (!data.missing_code || y > *data.missing_code + 1.0) out.drawn.push_back({values[0], y});
  }
  // Tries one more record just to learn whether the limit cut anything off. A value there that
  // cannot be read still throws.
  if (out.records == kMaxRecords) out.cut = read_record(lines, values, data.file);
  return out;
}

}  // namespace flexfit::plot
