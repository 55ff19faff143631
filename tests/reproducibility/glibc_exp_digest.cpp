// glibc_exp_digest.cpp - a digest of glibc's own exp over 10^5 fixed arguments.
//
// glibc picks its FMA/AVX2 variant of exp at start-up; the variants differ in the last bit for
// about one argument in 1500. Two runs, with and without GLIBC_TUNABLES turning the variants
// off, print the same digest exactly where the tunable changes nothing on this CPU.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main() {
  std::uint64_t state = 88172645463325252u;      // xorshift64
  std::uint64_t digest = 14695981039346656037u;  // FNV-1a over the result bits
  for (int i = 0; i < 100000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double x = -700.0 + 1400.0 * static_cast<double>(state >> 11) * 0x1p-53;
    const double y = std::exp(x);
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    digest = (digest ^ bits) * 1099511628211u;
  }
  std::printf("%016llx\n", static_cast<unsigned long long>(digest));
  return 0;
}
