// library_call_time.cpp - times flexfit::smooth (NORDER 2, GCV) on the x and y of a file, one
// call for each line read from standard input, for python_overhead.py to set beside the same
// call from Python, call by call.
// Usage: library_call_time FILE; FILE holds n (a 64-bit integer), then x and y (n doubles
// each). For each input line, prints the seconds of one call and the fit's DF.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "flexfit/flexfit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: library_call_time FILE\n", stderr);
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  std::int64_t n = 0;
  if (!f || std::fread(&n, sizeof n, 1, f) != 1 || n < 0) return 2;
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  if (std::fread(x.data(), sizeof(double), x.size(), f) != x.size() ||
      std::fread(y.data(), sizeof(double), y.size(), f) != y.size()) {
    return 2;
  }
  std::fclose(f);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    const auto start = std::chrono::steady_clock::now();
    const flexfit::Fit fit = flexfit::smooth(x, y);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.9f %.6f\n", took.count(), fit.df);
    std::fflush(stdout);
  }
  return 0;
}
