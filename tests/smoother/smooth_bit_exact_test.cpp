// smooth_bit_exact_test.cpp - the seed's smoother reproduces, to the last bit, results computed
// independently.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "smoother/seed_smooth.h"

namespace flexfit::smoother {
namespace {

struct Case {
  int norder, n, method;
  double spar, df;  // entry values
  bool equal_gaps;
  // Outputs: fitted(1), fitted(n/2), leverage(1), leverage(n/2), DF, SPAR; then GCV and CV as
  // the transcription formed them, each residual divided by W before it was squared.
  double fitted_first, fitted_mid, leverage_first, leverage_mid, df_out, spar_out, gcv_divided,
      cv_divided;
};

// The expected values come from an independent, literal 1-based transcription of the
// smoother's procedures (band matrices, banded LDL', fit, SPAR search), written apart from
// SMOOTH and not from its output: tests/bit_exact/bit_exact_values.py reads this table and
// checks or prints every value. They must match to the last bit: reordering one sum or one
// product anywhere in the fit or the search changes them. Weights 1..3, unequal gaps except
// where noted, a bump plus fixed pseudo-noise, all from +, -, *, / only.
//
// The criteria now divide each squared residual by W (r * r / W) where the transcription
// squared r / W. The fit for a given SPAR, its leverages and DF, and the DF search of method 2
// never read the criteria, so those values stand. GCV and CV are checked below against their
// definitions evaluated from the fit; the transcription's own GCV and CV show that the
// evaluation is right. The GCV and CV searches did read the criteria: in their three cases the
// transcription's values are those of the fit at the SPAR its search returned, so those cases are
// now method 1 at that SPAR (the search's first trial on entry and its result are both kept).
const Case kCases[] = {
    {2, 12, 1, 1.0, 0.0, false, 0x1.c865a8bc5c672p-2, 0x1.a8c59c533a9cp+1, 0x1.8616aedcd601ap-1,
     0x1.df4c6f1e19398p-2, 0x1.2232e387daf79p+2, 0x1p+0, 0x1.b8a8edcd8d45ap-4,
     0x1.801f272337c85p-3},
    // Was method 3 from SPAR 0.
    {2, 20, 1, 0x1.9bfdb495cf1d8p-6, 0.0, false, 0x1.babbfebea617cp-3, 0x1.edf34c1bea8dfp+1,
     0x1.f3cc6f754cedp-1, 0x1.2414cc6c2e498p-1, 0x1.b561f4853da8cp+3, 0x1.9bfdb495cf1d8p-6,
     0x1.583595067a455p-7, 0x1.a8a96c9ae201p-7},
    {3, 16, 1, 0.25, 0.0, true, 0x1.de4c83eeec729p-1, 0x1.e29f2c340df2ap+1, 0x1.a80311a9a5eeep-1,
     0x1.38b11c82eca9p-3, 0x1.713cf93328076p+2, 0x1p-2, 0x1.ee45cafc44943p-8, 0x1.34f0a7dfb32b6p-7},
    // Was method 4 from SPAR 2.
    {3, 24, 1, 0x1.1e8d9d62654e1p-4, 0.0, false, 0x1.445b5a127d537p-3, 0x1.f8ebd068e1a5bp+1,
     0x1.fa90301793ce8p-1, 0x1.7699ffa0b8b46p-1, 0x1.cab78db58776fp+3, 0x1.1e8d9d62654e1p-4,
     0x1.6ea0a76ba2419p-7, 0x1.89343fb969dcp-6},
    {5, 16, 2, 0.0, 8.0, false, 0x1.500530bfda494p-2, 0x1.a4d6db9ce49a1p+1, 0x1.fb9db990ec46ep-1,
     0x1.123b10bf1c868p-2, 0x1.001da2d3b9904p+3, 0x1.d205d25b97e88p+6, 0x1.1ef3d126dca37p-5,
     0x1.1812bba0b780fp-3},
    // Was method 4 from SPAR 0.
    {5, 30, 1, 0x1.8a9e62ef50395p+4, 0.0, false, 0x1.b09a3426c7e59p-4, 0x1.dffa3a6ab3fbdp+1,
     0x1.fda86c46751dap-1, 0x1.5fc0e0965de6cp-1, 0x1.d2ffdace4050bp+3, 0x1.8a9e62ef50395p+4,
     0x1.1a825d11e80bp-6, 0x1.4c3717dc81756p-5},
    {10, 26, 2, 0.0, 14.0, false, 0x1.285be71eb4023p-3, 0x1.c4f90bc0b9a6p+1, 0x1.ffdae88cf2f1fp-1,
     0x1.638c24bc60908p-2, 0x1.bfe821921cae5p+3, 0x1.0ed8f0657d508p+32, 0x1.790df36cca6bp-6,
     0x1.028495669d19ap-4},
    {10, 30, 1, 0x1p30, 0.0, false, 0x1.bf2e214e42802p-4, 0x1.de4869f80d1bap+1,
     0x1.ffebc8e4d8138p-1, 0x1.5286a9caa4c6p-1, 0x1.0225c479a538fp+4, 0x1p+30, 0x1.96b58e47eb0a3p-6,
     0x1.6e9f28cedd63fp+5}};

std::string hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

// GCV and CV from their definitions, in long double, from the data and the returned fit:
// G = sum of squared residuals, CV sum = sum of (residual / (1 - leverage))^2, each term over
// W (divided) or the residual over W before squaring (!divided, the transcription's form).
struct Criteria {
  long double gcv, cv;
};

Criteria criteria(const std::vector<double>& y, const std::vector<double>& w,
                  const std::vector<double>& fitted, const std::vector<double>& leverages,
                  bool residual_over_w) {
  const long double n = static_cast<long double>(y.size());
  long double g = 0, c = 0, t = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    const long double r = static_cast<long double>(y[i]) - fitted[i];
    const long double s = 1.0L - leverages[i];
    const long double scaled = residual_over_w ? r / w[i] : r;
    const long double over = residual_over_w ? 1.0L : w[i];
    g += scaled * scaled / over;
    c += (scaled / s) * (scaled / s) / over;
    t += s;
  }
  return {(g / n) / ((t / n) * (t / n)), c / n};
}

double relative(long double got, long double want) {
  return static_cast<double>(std::abs(got - want) / std::abs(want));
}

TEST(SmoothBitExact, MatchesTheIndependentTranscriptionToTheLastBit) {
  for (const Case& c : kCases) {
    const int n = c.n;
    std::vector<double> x(n), w(n), y(n), fitted(n), leverages(n);
    for (int i = 1; i <= n; ++i) {
      x[i - 1] = c.equal_gaps ? 0.5 * i : i + 0.125 * ((3 * i) % 7);
      w[i - 1] = 1.0 + (i % 3);
    }
    for (int i = 1; i <= n; ++i) {
      const double u = x[i - 1] - 0.5 * x[n - 1];
      y[i - 1] = 4.0 / (1.0 + 0.25 * u * u) + 0.03125 * ((5 * i) % 9 - 4);
    }
    std::vector<double> work(smooth_work_size(n, c.norder));
    double gcv = 0, cv = 0, df = c.df, spar = c.spar;
    int ier = 0;
    // The transcription is of the seed's double procedure.
    seed_smooth(n, 1, c.norder, x, w, y, fitted, leverages, gcv, cv, df, spar, n, work, c.method, 0,
                ier);
    SCOPED_TRACE("NORDER " + std::to_string(c.norder) + ", n " + std::to_string(n) + ", method " +
                 std::to_string(c.method));
    ASSERT_EQ(ier, 0);
    const struct {
      const char* what;
      double got, want;
    } checks[] = {
        {"fitted(1)", fitted[0], c.fitted_first},
        {"fitted(n/2)", fitted[n / 2 - 1], c.fitted_mid},
        {"leverage(1)", leverages[0], c.leverage_first},
        {"leverage(n/2)", leverages[n / 2 - 1], c.leverage_mid},
        {"DF", df, c.df_out},
        {"SPAR", spar, c.spar_out},
    };
    for (const auto& k : checks)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(k.got), std::bit_cast<std::uint64_t>(k.want))
          << k.what << ": got " << hex(k.got) << ", want " << hex(k.want);

    // 1 - leverage loses up to 1e-16 / (1 - leverage) of itself: CV to 4e-13 here at worst.
    const Criteria divided = criteria(y, w, fitted, leverages, true);
    EXPECT_LT(relative(divided.gcv, c.gcv_divided), 1e-14);
    EXPECT_LT(relative(divided.cv, c.cv_divided), 2e-12);
    const Criteria now = criteria(y, w, fitted, leverages, false);
    EXPECT_LT(relative(gcv, now.gcv), 1e-14) << hex(gcv);
    EXPECT_LT(relative(cv, now.cv), 2e-12) << hex(cv);
    // Weights 2 and 3 weigh in: the two definitions are far apart.
    EXPECT_GT(relative(now.gcv, divided.gcv), 0.1);
  }
}

}  // namespace
}  // namespace flexfit::smoother
