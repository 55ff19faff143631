// scipy_fit_print.cpp - prints data sets with SMOOTH's cubic (NORDER 2) fits, for comparison
// with an external cubic smoothing spline by scipy_check.py.
#include <cmath>
#include <cstdio>
#include <vector>

#include "derivatives/ordering/sort_merge.h"
#include "smooth_fixture.h"

using flexfit::smoother::testing::Call;
using flexfit::smoother::testing::Data;
using flexfit::smoother::testing::noisy_data;
using flexfit::smoother::testing::Result;
using flexfit::smoother::testing::run;

namespace {

// One set: a head line "KIND n SPAR", then per point X, the given weight column, Y and the fit.
void print_fit(const char* kind, const Data& d, const std::vector<double>& weights, double spar) {
  Call c;
  c.norder = 2, c.spar = spar;
  const Result r = run(d, c);
  if (r.ier != 0) {
    std::printf("error %d\n", r.ier);
    return;
  }
  std::printf("%s %d %.17g\n", kind, d.n(), spar);
  for (int i = 0; i < d.n(); ++i)
    std::printf("%.17g %.17g %.17g %.17g\n", d.x[i], weights[i], d.y[i], r.fitted[i]);
}

void print(const Data& d, double spar) {
  print_fit("set", d, d.w, spar);
}

// Observations with repeated X, merged as the dialogue merges them (SORTXY, MERGETIES: mean Y,
// W = 1 / count), then fitted: printed with the counts, which the check uses as the weights of
// the merged means. Counts 1 to 6; the X in file order, unsorted.
void print_ties(int distinct, double spar) {
  std::vector<double> x, y;
  unsigned s = 7;
  for (int i = 0; i < distinct; ++i) {
    const int count = 1 + (i * 7 + i / 3) % 6;
    for (int k = 0; k < count; ++k) {
      s = s * 1103515245u + 12345u;
      const double u = static_cast<double>((s >> 8) & 0xFFFF) / 65536.0 - 0.5;
      x.push_back(0.4 * ((i * 13) % distinct) + 0.1 * std::sin(1.7 * i));
      y.push_back(std::cos(x.back() / 3.0) + 0.4 * u);
    }
  }
  const int m = static_cast<int>(x.size());
  std::vector<double> work(x.size()), xu(x.size()), yu(x.size()), wu(x.size()), ku(x.size());
  std::vector<int> index(x.size());
  int nu = 0;
  flexfit::derivatives::SORTXY(m, x, y, work, index);
  flexfit::derivatives::MERGETIES(x, y, m, m, xu, yu, nu, wu, ku);
  Data d;
  d.x.assign(xu.begin(), xu.begin() + nu);
  d.y.assign(yu.begin(), yu.begin() + nu);
  d.w.assign(wu.begin(), wu.begin() + nu);
  print_fit("ties", d, std::vector<double>(ku.begin(), ku.begin() + nu), spar);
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
  // Merged ties: the weight of a mean of k observations is k.
  for (double spar : {0.02, 0.5, 20.0}) print_ties(35, spar);
  return 0;
}
