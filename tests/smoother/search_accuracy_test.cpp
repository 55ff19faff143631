// search_accuracy_test.cpp - the searches over t in [1e-10, infinity) against the reference
// searches (every fit at 405 bits, agreeing with 505), on data sets as users bring them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smooth_fixture.h"
#include "smoother/seed_smooth.h"
#include "smoother/smooth.h"

namespace flexfit::smoother {
namespace {

using reference::analyse;
using reference::Analysis;
using reference::PointSet;
using reference::t_of;

// Where the reference searches end, from tests/reference/search_pins.cpp (405 and 505 bits gave
// the same t and DF to 12 digits): the returned fit's t and DF, and where the search on
// [1e-10, 3] alone ends.
struct Pin {
  const char* data;  // "realistic" (close pairs, ties) or "sine" (x uniform, y = sin x + 0.3 x)
  int seed, points, norder, method;
  double df_target, t, df, t_first;
};

const Pin kPins[] = {
    {"realistic", 1003, 300, 2, 3, 0.0, 1.5075722386121932, 18.669758326580151, 1.5075722386121935},
    {"realistic", 1003, 300, 4, 3, 0.0, 2.442620728330549, 16.538318509281705, 2.442620728330549},
    {"realistic", 1003, 300, 6, 4, 0.0, 3.660742756978967, 14.049305921727393, 2.9993705132354425},
    {"realistic", 1003, 300, 10, 3, 0.0, 5.406916780630044, 15.036743830902962, 2.9994033236883388},
    {"realistic", 1001, 300, 4, 3, 0.0, 2.5784892931706489, 9.9667769153505041, 2.5784892931706493},
    {"realistic", 2001, 300, 4, 4, 0.0, 3.059672441637411, 9.2272732687186299, 2.3436627651728723},
    {"realistic", 2002, 300, 10, 4, 0.0, 6.5625, 10.000009534300414, 1.6104238530744024},
    {"sine", 42, 1000, 4, 3, 0.0, 3.3564410558075406, 9.1145108095328524, 2.9996349068296513},
    {"sine", 42, 1000, 10, 3, 0.0, 8.5, 10.000008770948385, 2.9995985188589418},
    {"sine", 42, 1000, 4, 2, 8.0, 3.4386367201612877, 7.994085957901877, 2.9993522915648594},
    {"realistic", 1004, 1000, 6, 4, 0.0, 4.9260928538277859, 10.292415397417175,
     2.9994691754331679},
};

PointSet data_of(const Pin& p) {
  return std::string(p.data) == "sine" ? reference::sine_trend_data(p.seed, p.points)
                                       : reference::realistic_data(p.seed, p.points);
}

std::string name_of(const Pin& p) {
  return std::string(p.data) + " " + std::to_string(p.seed) + ", NORDER " +
         std::to_string(p.norder) + ", method " + std::to_string(p.method);
}

Analysis search(const PointSet& s, const Pin& p) {
  return analyse(s, p.norder, p.method, 0, p.method == 2 ? p.df_target : s.n() - 2.0);
}

// The search ends where the reference search ends, to within its tolerance, and the fit it
// returns meets every bound against the reference fit at its SPAR.
TEST(SearchAccuracy, SearchesEndAtTheReferenceEnd) {
  for (const Pin& p : kPins) {
    SCOPED_TRACE(name_of(p));
    const PointSet s = data_of(p);
    const Analysis ours = search(s, p);
    ASSERT_EQ(ours.ier, 0);
    EXPECT_NEAR(t_of(s, p.norder, ours.spar), p.t, 2e-3);
    EXPECT_NEAR(ours.df, p.df, 0.02 * p.df);
    reference::expect_within_bounds(
        s, p.norder, ours,
        reference::smooth_at<reference::Real400>(s.x, s.w, s.y, p.norder, 1, ours.spar, 0));
  }
}

// Where nothing past t = 3 is lower, the search is the first range's, step for step.
TEST(SearchAccuracy, MinimaInsideTheFirstRangeAreWhereTheyWere) {
  int cases = 0;
  for (const Pin& p : kPins) {
    if (p.t > 3) continue;
    SCOPED_TRACE(name_of(p));
    ++cases;
    const PointSet s = data_of(p);
    EXPECT_NEAR(t_of(s, p.norder, search(s, p).spar), p.t_first, 1e-9);
  }
  EXPECT_GE(cases, 3);
}

// CV with a local minimum inside the first range (t = 2.34) and a lower one past it (t = 3.06).
TEST(SearchAccuracy, ALowerMinimumPastTheFirstRangeBehindALocalOne) {
  const Pin& p = kPins[5];
  const PointSet s = data_of(p);
  const Analysis ours = search(s, p);
  ASSERT_EQ(ours.ier, 0);
  EXPECT_NEAR(t_of(s, p.norder, ours.spar), p.t, 2e-3);
  const double local = static_cast<double>(
      reference::smooth_at<reference::Real>(s.x, s.w, s.y, p.norder, 1,
                                            reference::spar_at(s, p.norder, p.t_first), 0)
          .cv);
  EXPECT_LT(ours.cv, local * (1 - 1e-3)) << "no lower minimum found: the case shows nothing";
}

// A DF target below DF(3), out of the first range's reach: the seed's search stops short of it,
// the search now reaches it.
TEST(SearchAccuracy, ADfTargetBeyondTheFirstRange) {
  const Pin& p = kPins[9];
  const PointSet s = data_of(p);
  const Analysis ours = search(s, p);
  ASSERT_EQ(ours.ier, 0);
  EXPECT_GT(t_of(s, p.norder, ours.spar), 3);
  EXPECT_NEAR(ours.df, p.df_target, 0.01);
  testing::Data d{s.x, s.w, s.y};
  testing::Call seed;
  seed.norder = p.norder, seed.method = 2, seed.df = p.df_target, seed.seed = true;
  const testing::Result first = testing::run(d, seed);
  EXPECT_TRUE(first.ier != 0 || first.df > p.df_target + 1) << first.df;
}

// GCV at NORDER 10 on 1000 points: the first range's search ends at t = 3 with a nearly
// interpolating fit and eighth-derivative estimates in the millions; the search now ends at the
// polynomial limit, where the reference GCV is lower.
TEST(SearchAccuracy, NearInterpolationAtTheEndOfTheFirstRangeGivesWayToThePolynomial) {
  const Pin& p = kPins[8];
  const PointSet s = data_of(p);
  const Analysis ours = search(s, p);
  ASSERT_EQ(ours.ier, 0);
  EXPECT_NEAR(ours.df, p.df, 1e-4);
  const auto at_three = reference::smooth_at<reference::Real400>(
      s.x, s.w, s.y, p.norder, 1, reference::spar_at(s, p.norder, p.t_first), 0);
  EXPECT_GT(static_cast<double>(at_three.df), 100);
  EXPECT_LT(ours.gcv, static_cast<double>(at_three.gcv));
}

// The lowest point of the criterion along the whole line, from
// tests/reference/global_minimum_pins.cpp (a dense evaluation at 405 bits, t = k / 64, narrowed to
// 1e-9 in t; 505 bits agreed to every printed digit): its t, criterion and DF. "exact": sin x
// at n equally spaced x on [0, 10], without noise.
struct LowestPin {
  const char* data;
  int seed, points, norder, method;
  double t, criterion, df;
};

const LowestPin kLowest[] = {
    {"realistic", 672, 300, 3, 4, 1.7743134273847585, 0.02552846215020867, 16.18643266950798},
    {"realistic", 274, 300, 3, 3, 1.9563311556574419, 0.024162270077010856, 11.91267770407334},
    {"realistic", 622, 300, 5, 3, 3.3291076917102949, 0.0042804116616035502, 10.45973822012019},
    {"realistic", 188, 300, 5, 3, 3.7438545599385376, 0.018896047806387983, 10.500789632370589},
    {"realistic", 235, 300, 4, 3, 3.0896635129068257, 0.067835007039522249, 5.6882496016730366},
    {"realistic", 41, 300, 2, 3, -0.78125, 0.0086569872896953455, 285.99974077819076},
    {"realistic", 90, 300, 8, 3, -0.71875, 2.3753665988282861e-05, 277.99974970297387},
    {"exact", 0, 40, 3, 4, -0.5625, 6.1099362649964639e-06, 39.999965371507749},
};

PointSet data_of(const LowestPin& p) {
  if (std::string(p.data) == "realistic") return reference::realistic_data(p.seed, p.points);
  PointSet s;
  for (int i = 0; i < p.points; ++i) {
    s.x.push_back(10.0 * i / (p.points - 1));
    s.y.push_back(std::sin(s.x.back()));
  }
  s.w.assign(s.x.size(), 1.0);
  s.counts.assign(s.x.size(), 1.0);
  return s;
}

// Where the search on [1e-10, 3] stops short of the lowest point (a lower minimum inside that
// range, past 3 within half a unit of where the grid of the earlier search looked, or at
// interpolation, which GCV of merged ties falls to): the search reaches the lowest point of the
// line; at an end, the fit at the end of its line.
TEST(SearchAccuracy, SearchesReachTheLowestPointOfTheWholeLine) {
  for (const LowestPin& p : kLowest) {
    const PointSet s = data_of(p);
    SCOPED_TRACE(std::string(p.data) + " " + std::to_string(p.seed) + ", NORDER " +
                 std::to_string(p.norder) + ", method " + std::to_string(p.method));
    const Analysis ours = analyse(s, p.norder, p.method, 0, s.n() - 2.0);
    ASSERT_EQ(ours.ier, 0);
    const double criterion = p.method == 3 ? ours.gcv : ours.cv;
    const auto first =
        reference::smooth_at<reference::Real>(s.x, s.w, s.y, p.norder, p.method, 0, s.n() - 2.0);
    const double first_criterion = static_cast<double>(p.method == 3 ? first.gcv : first.cv);
    EXPECT_GT(first_criterion, p.criterion * (1 + 1e-4)) << "the case shows nothing";
    if (p.df > s.n() - 1e-6 * s.n()) {
      // The criterion still falls, by less than the step of the dense evaluation shows.
      EXPECT_GE(ours.df, s.n() - 1e-6 * s.n());
      EXPECT_LE(criterion, p.criterion * (1 + 1e-9));
      EXPECT_GE(criterion, p.criterion * (1 - 1e-4));
    } else {
      EXPECT_NEAR(t_of(s, p.norder, ours.spar), p.t, 2e-3);
      EXPECT_LE(criterion, p.criterion * (1 + 1e-6));
      EXPECT_GE(criterion, p.criterion * (1 - 1e-9));
    }
  }
}

}  // namespace
}  // namespace flexfit::smoother
