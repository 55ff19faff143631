// plot_error.h - a failure of flexfit-plot: a one-line message and the exit status it ends with.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace flexfit::plot {

inline constexpr int kStatusFailed = 1;  // a file, gnuplot or the picture failed
inline constexpr int kStatusUsage = 2;   // the command line itself is wrong

class PlotError : public std::runtime_error {
 public:
  explicit PlotError(const std::string& message, int status = kStatusFailed)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// `text` with its control characters written as \n, \r, \t or \ooo, so that a message holding
// it stays one line.
std::string one_line(std::string_view text);

// A name for a message: one_line(name) in single quotes.
std::string quoted(std::string_view name);

}  // namespace flexfit::plot
