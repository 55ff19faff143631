// main.cpp - a program of another project that uses the installed library: one fit, its size.
#include <flexfit/flexfit.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main() {
  std::vector<double> x, y;
  for (int i = 0; i < 40; ++i) x.push_back(i), y.push_back(std::sin(0.3 * i) + 0.1 * (i % 3));
  flexfit::Options options;
  options.derivative = 1;
  const flexfit::Fit fit = flexfit::smooth(x, y, options);
  std::printf("flexfit %s: %zu points, DF %.4f\n", flexfit::version(), fit.x.size(), fit.df);
  return fit.x.size() == 40 && fit.df > 2 ? 0 : 1;
}
