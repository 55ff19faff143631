// fields_print.cpp - writes columns of doubles as the program writes a results file's lines
// (its own free-form writer: 24-column fields, CR LF), so that the Python tests can hold the
// library's arrays against a results file byte for byte.
// Reads from standard input two 64-bit integers, k columns and n rows, then k * n doubles
// column after column (as numpy's tofile writes them); writes n lines of k fields.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "textio/output/list_output.h"

int main() {
  std::int64_t shape[2] = {0, 0};
  if (std::fread(shape, sizeof shape[0], 2, stdin) != 2 || shape[0] < 1 || shape[0] > 5 ||
      shape[1] < 0) {
    std::fputs("fields_print: expected k (1 to 5) and n, then k * n doubles\n", stderr);
    return 2;
  }
  const auto k = static_cast<std::size_t>(shape[0]);
  const auto n = static_cast<std::size_t>(shape[1]);
  std::vector<double> values(k * n);
  if (std::fread(values.data(), sizeof(double), values.size(), stdin) != values.size()) {
    std::fputs("fields_print: fewer doubles than k * n\n", stderr);
    return 2;
  }
  std::vector<flexfit::textio::ListOutItem> line(k, flexfit::textio::ListOutItem(0.0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < k; ++j) line[j] = flexfit::textio::ListOutItem(values[j * n + i]);
    flexfit::textio::WRITELIST(flexfit::textio::kScreen, line);
  }
  return 0;
}
