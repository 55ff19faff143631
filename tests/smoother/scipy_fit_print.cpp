// scipy_fit_print.cpp - prints data sets with SMOOTH's cubic (NORDER 2) fits, for comparison
// with an external cubic smoothing spline by scipy_check.py.
#include <cstdio>
#include <vector>

#include "smooth_fixture.h"

using flexfit::smoother::testing::Call;
using flexfit::smoother::testing::Data;
using flexfit::smoother::testing::noisy_data;
using flexfit::smoother::testing::Result;
using flexfit::smoother::testing::run;

namespace {

void print(const Data& d, double spar) {
  Call c;
  c.norder = 2, c.spar = spar;
  const Result r = run(d, c);
  if (r.ier != 0) {
    std::printf("error %d\n", r.ier);
    return;
  }
  std::printf("set %d %.17g\n", d.n(), spar);
  for (int i = 0; i < d.n(); ++i)
    std::printf("%.17g %.17g %.17g %.17g\n", d.x[i], d.w[i], d.y[i], r.fitted[i]);
}

}  // namespace

int main() {
  // Unequal gaps with weights 1..3, at light and heavy smoothing.
  for (double spar : {0.05, 1.0, 40.0}) print(noisy_data(30), spar);
  print(noisy_data(120, 2), 2.5);
  // Unit weights on equal gaps (the equal-spacing shortcut of the bands).
  Data eq = noisy_data(25, 3);
  for (int i = 0; i < eq.n(); ++i) eq.x[i] = 0.5 * i, eq.w[i] = 1.0;
  print(eq, 0.3);
  // Wide range of abscissae.
  Data wide = noisy_data(40, 4);
  for (double& x : wide.x) x *= 1000.0;
  print(wide, 1e9);
  return 0;
}
