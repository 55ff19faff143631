// Bit-exact regression of FITDERIV against an independent transcription of its procedures.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ios>
#include <vector>

#include "derivatives/estimates/fitderiv.h"

namespace flexfit::derivatives {
namespace {

// The expected values were produced by an independent line-by-line transcription of FITDERIV,
// FINDINTERVAL, SPLVALUE, INTERPCOEF, BSPLVALUES, BANDFACTOR and BANDSOLVE in another language
// (IEEE doubles, no fused operations), not by this code; tests/bit_exact/bit_exact_values.py
// reads this table and checks or prints every value. They must match to the last bit: any
// change in the order of operations shows here even where the tolerance tests stay green.
// Abscissae x(i) = x0 + h (i + (i^2 mod 5) / 8) and values 1 / (1 + x^2) + (5i mod 7) / 8, for
// i = 0 .. n-1, are exact or correctly rounded in any IEEE language. Evaluation points: x(0),
// x(n div 2), the midpoint of x(1) and x(2), a third of the way from x(n-2) to x(n-1), x(n-1).
struct Case {
  int norder;
  int n;
  int nderiv;
  double x0;
  double h;
  std::array<double, 5> dy;
};

constexpr Case kCases[] = {
    {2,
     3,
     0,
     -1.0,
     0.5,
     {0x1.0000000000000p-1, 0x1.76df43fca482fp+0, 0x1.63e81a76cab9fp+0, 0x1.6a3a7da368a7ap+0,
      0x1.50f0f0f0f0f0fp+0}},
    {2,
     9,
     1,
     0.0,
     2.0,
     {-0x1.7e631d9e0ea99p-4, -0x1.29ee04694bcc9p-3, -0x1.18614c7fc9aa9p-3, 0x1.3f8001fff8002p-2,
      0x1.3f8001fff8002p-2}},
    {3,
     4,
     1,
     2.0,
     1.0,
     {0x1.87549903e7c95p-1, -0x1.2c600adc266e5p-1, -0x1.b89fdd93bd490p-3, -0x1.7d326a444cdcap-2,
      0x1.cf47651d99210p-5}},
    {3,
     12,
     2,
     -3.0,
     0.25,
     {-0x1.2ba5822ffc4fep+3, -0x1.9a2e1030e47e9p+5, -0x1.2ba5822ffc4fep+3, -0x1.7d9ad0531404cp+6,
      -0x1.7d9ad0531404cp+6}},
    {4,
     5,
     0,
     0.0,
     1.0,
     {0x1.0000000000000p+0, 0x1.069ee58469ee5p-1, 0x1.b51b241a9e0cap-1, 0x1.3240572661b72p-2,
      0x1.9c6b76577ac84p-1}},
    {4,
     15,
     3,
     -1.5,
     0.5,
     {-0x1.2e8e9307e4de5p+1, -0x1.0e894fd83f831p+5, -0x1.2e8e9307e4de5p+1, -0x1.3cc338dedd1dap+2,
      -0x1.3cc338dedd1dap+2}},
    {7,
     8,
     5,
     1.0,
     1.0,
     {-0x1.3329721fb26e0p+6, 0x1.de3bffaf6dbd1p+4, -0x1.dea76ca88a904p+4, -0x1.91108b691e8adp+6,
      -0x1.299900398e260p+7}},
    {7,
     20,
     2,
     -2.0,
     0.25,
     {0x1.5ee50e79510dcp+9, 0x1.2d8bce66194e4p+5, -0x1.ce55c832ff8d5p+5, -0x1.89cdc83f5d6bbp+5,
      -0x1.1dad46b83d0f7p+7}},
    {18,
     19,
     17,
     0.0,
     1.0,
     {-0x1.25d6f33a3e3abp+14, 0x1.296e8845da0efp+13, -0x1.25d6f33a3e3abp+14, 0x1.296e8845da0efp+13,
      0x1.296e8845da0efp+13}},
    {18,
     25,
     0,
     -4.0,
     0.5,
     {0x1.e1e1e1e1e1e1ep-5, 0x1.54741fab8c28ep-1, -0x1.33bd6cc11ff0ap+5, 0x1.70cbbdbd8dd3dp+7,
      0x1.1f07499628644p-3}},
};

TEST(FitDerivBitExactTest, MatchesTheIndependentTranscriptionToTheLastBit) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "K = " << c.norder << ", n = " << c.n << ", nderiv = " << c.nderiv);
    const int n = c.n;
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) {
      x[i] = c.x0 + c.h * (i + ((i * i) % 5) / 8.0);
      y[i] = 1.0 / (1.0 + x[i] * x[i]) + ((5 * i) % 7) / 8.0;
    }
    const std::vector<double> xarg = {x[0], x[n / 2], (x[1] + x[2]) / 2.0,
                                      x[n - 2] + (x[n - 1] - x[n - 2]) / 3.0, x[n - 1]};
    std::vector<double> dy(xarg.size(), 0.0);
    std::vector<double> work(fitderiv_work_size(n, c.norder));
    int ier = -1;
    FITDERIV<double>(n, static_cast<int>(xarg.size()), 1, c.norder, c.nderiv, x, y, xarg, dy, work,
                     ier);
    ASSERT_EQ(ier, 0);
    for (std::size_t i = 0; i < xarg.size(); ++i) {
      EXPECT_EQ(dy[i], c.dy[i]) << "point " << i << ": got " << std::hexfloat << dy[i]
                                << ", expected " << c.dy[i];
    }
  }
}

}  // namespace
}  // namespace flexfit::derivatives
