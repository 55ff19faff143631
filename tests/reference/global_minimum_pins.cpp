// global_minimum_pins.cpp - where the criterion is lowest along the whole line of t, by a dense
// evaluation at 405 bits, for the search tests to pin.
//
// For each case it evaluates the criterion (GCV or CV) of the fit at 405 bits at t = k / 64 from
// the interpolation end (walking down from 0 to the first t whose DF is within 1e-6 n of n) to
// the polynomial end (the first t whose DF is within 1e-6 NORDER of NORDER), takes the lowest
// point, and, unless it is an end, narrows it by golden-section search on the dense points either
// side to 1e-9 in t. It prints the lowest point's t, criterion and DF, the number of the dense
// scan's local minima, and the same t, criterion and DF again at 505 bits (the two must agree).
// The test file pins the first values (tests/smoother/search_accuracy_test.cpp). Run:
// global_minimum_pins [CASE] (CASE: the index of one case).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "realistic_data.h"
#include "reference_chain.h"

namespace {

namespace ref = flexfit::reference;

struct Case {
  const char* data;  // "realistic", "sine" or "exact" (sin x at n uniform x, no noise)
  int seed, points, norder, method;
};

const Case kCases[] = {
    {"realistic", 672, 300, 3, 4},  // lower inside [1e-10, 3] than where the first stage stops
    {"realistic", 274, 300, 3, 3},  // the same, GCV
    {"realistic", 622, 300, 5, 3},  // two minima past 3 within half a unit
    {"realistic", 188, 300, 5, 3},  // the same, further apart
    {"realistic", 235, 300, 4, 3},  // lower just past 3 than far past it
    {"realistic", 41, 300, 2, 3},   // GCV falling to interpolation, NORDER 2 (ties)
    {"realistic", 90, 300, 8, 3},   // the same at NORDER 8
    {"exact", 0, 40, 3, 4},         // exact values: CV falling to interpolation
};

ref::PointSet data_of(const Case& c) {
  if (std::string(c.data) == "sine") return ref::sine_trend_data(c.seed, c.points);
  if (std::string(c.data) == "realistic") return ref::realistic_data(c.seed, c.points);
  ref::PointSet s;
  for (int i = 0; i < c.points; ++i) {
    s.x.push_back(10.0 * i / (c.points - 1));
    s.y.push_back(std::sin(s.x.back()));
  }
  s.w.assign(s.x.size(), 1.0);
  s.counts.assign(s.x.size(), 1.0);
  return s;
}

struct Value {
  double criterion, df;
};

template <class R>
Value at(const ref::PointSet& s, const Case& c, double t) {
  const auto f = ref::smooth_at<R>(s.x, s.w, s.y, c.norder, 1, ref::spar_at(s, c.norder, t), 0);
  return {static_cast<double>(c.method == 3 ? f.gcv : f.cv), static_cast<double>(f.df)};
}

template <class R>
Value narrowed(const ref::PointSet& s, const Case& c, double lo, double hi, double& t) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi, x1 = b - g * (b - a), x2 = a + g * (b - a);
  Value f1 = at<R>(s, c, x1), f2 = at<R>(s, c, x2);
  while (b - a > 1e-9) {
    if (f1.criterion <= f2.criterion) {
      b = x2, x2 = x1, f2 = f1, x1 = b - g * (b - a), f1 = at<R>(s, c, x1);
    } else {
      a = x1, x1 = x2, f1 = f2, x2 = a + g * (b - a), f2 = at<R>(s, c, x2);
    }
  }
  t = f1.criterion <= f2.criterion ? x1 : x2;
  return f1.criterion <= f2.criterion ? f1 : f2;
}

}  // namespace

int main(int argc, char** argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : -1;
  for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
    if (only >= 0 && i != only) continue;
    const Case& c = kCases[i];
    const ref::PointSet s = data_of(c);
    const int n = s.n();
    constexpr double kDense = 1.0 / 64;
    std::vector<double> ts;
    std::vector<Value> vs;
    for (int k = 0;; --k) {
      ts.insert(ts.begin(), k * kDense);
      vs.insert(vs.begin(), at<ref::Real400>(s, c, k * kDense));
      if (vs.front().df >= n - 1e-6 * n || k * kDense <= -8) break;
    }
    for (int k = 1;; ++k) {
      ts.push_back(k * kDense);
      vs.push_back(at<ref::Real400>(s, c, k * kDense));
      if (vs.back().df - c.norder <= 1e-6 * c.norder || k * kDense >= 20) break;
    }
    const int last = static_cast<int>(ts.size()) - 1;
    int lowest = 0, minima = 0;
    for (int k = 0; k <= last; ++k) {
      if (vs[k].criterion < vs[lowest].criterion) lowest = k;
      const bool left = k == 0 || vs[k].criterion < vs[k - 1].criterion;
      const bool right = k == last || vs[k].criterion <= vs[k + 1].criterion;
      if (left && right) ++minima;
    }
    double t = ts[lowest], t5 = t;
    Value v = vs[lowest], v5 = at<ref::Real500>(s, c, t);
    if (lowest > 0 && lowest < last) {
      v = narrowed<ref::Real400>(s, c, ts[lowest - 1], ts[lowest + 1], t);
      v5 = narrowed<ref::Real500>(s, c, ts[lowest - 1], ts[lowest + 1], t5);
    }
    std::printf(
        "{\"%s\", %d, %d, %d, %d, %.17g, %.17g, %.17g}, // %d minima; 505 bits: t %.12g "
        "criterion %.17g DF %.12g\n",
        c.data, c.seed, c.points, c.norder, c.method, t, v.criterion, v.df, minima, t5,
        v5.criterion, v5.df);
    std::fflush(stdout);
  }
  return 0;
}
