// search_pins.cpp - where the reference searches end, for the search tests to pin.
//
// Each case runs the search over t in [1e-10, infinity) with every fit at 405 bits and again at
// 505 bits, and prints the search variable of the returned fit and its DF at both precisions,
// and the first range's end (the search on [1e-10, 3] alone) at 405 bits. The test file pins
// the first lines' values (tests/smoother/search_accuracy_test.cpp); the two precisions must
// agree. Run: search_pins [CASE] (CASE: the index of one case, to run them side by side; the
// whole list takes tens of minutes, the fits at 1000 points and NORDER 10 most of it).
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smoother/smooth.h"

namespace {

namespace ref = flexfit::reference;
namespace sm = flexfit::smoother;

struct Case {
  const char* data;  // "realistic" or "sine"
  int seed, points, norder, method;
  double df;
};

const Case kCases[] = {
    {"realistic", 1003, 300, 2, 3, 0},  {"realistic", 1003, 300, 4, 3, 0},
    {"realistic", 1003, 300, 6, 4, 0},  {"realistic", 1003, 300, 10, 3, 0},
    {"realistic", 1001, 300, 4, 3, 0},  {"realistic", 2001, 300, 4, 4, 0},
    {"realistic", 2002, 300, 10, 4, 0}, {"sine", 42, 1000, 4, 3, 0},
    {"sine", 42, 1000, 10, 3, 0},       {"sine", 42, 1000, 4, 2, 8.0},
    {"realistic", 1004, 1000, 6, 4, 0},
};

ref::PointSet data_of(const Case& c) {
  return std::string(c.data) == "sine" ? ref::sine_trend_data(c.seed, c.points)
                                       : ref::realistic_data(c.seed, c.points);
}

}  // namespace

int main(int argc, char** argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : -1;
  for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
    if (only >= 0 && i != only) continue;
    const Case& c = kCases[i];
    const ref::PointSet s = data_of(c);
    sm::SearchOutcome e400{}, e500{};
    const auto a = ref::search_at<ref::Real400>(s.x, s.w, s.y, c.norder, c.method, 0, c.df, &e400);
    const auto b = ref::search_at<ref::Real500>(s.x, s.w, s.y, c.norder, c.method, 0, c.df, &e500);
    const auto first = ref::smooth_at<ref::Real400>(s.x, s.w, s.y, c.norder, c.method, 0, c.df);
    std::printf(
        "{\"%s\", %d, %d, %d, %d, %.1f, %.17g, %.17g, %.17g}, // DF 505 bits %.12g t %.17g\n",
        c.data, c.seed, c.points, c.norder, c.method, c.df, e400.t, static_cast<double>(a.df),
        ref::t_of(s, c.norder, first.spar), static_cast<double>(b.df), e500.t);
    std::fflush(stdout);
  }
  return 0;
}
