// write_bench_data.cpp - writes one benchmark data set as raw doubles, for the comparison with R.
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "bench_data.h"

// Usage: write_bench_data N FILE. FILE gets the N abscissae, then the N responses, as 8-byte
// little-endian IEEE doubles (R: readBin(FILE, "double", 2 * N, size = 8, endian = "little")),
// so both sides fit the same bits; the weights are all 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_bench_data N FILE\n");
    return 2;
  }
  char* end = nullptr;
  const long n = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || n < 1 || n > 100000000) {
    std::fprintf(stderr, "write_bench_data: N must be a whole number from 1 to 1e8\n");
    return 2;
  }
  static_assert(sizeof(double) == 8 && std::endian::native == std::endian::little,
                "the file holds the doubles as they lie in memory");
  const auto d = flexfit::bench::make_bench_data(static_cast<int>(n));
  if (!flexfit::bench::strictly_increasing(d.x)) {
    std::fprintf(stderr, "write_bench_data: tied abscissae in the data set\n");
    return 1;
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool ok = std::fwrite(d.x.data(), sizeof(double), d.x.size(), f) == d.x.size() &&
                  std::fwrite(d.y.data(), sizeof(double), d.y.size(), f) == d.y.size();
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "write_bench_data: could not write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
