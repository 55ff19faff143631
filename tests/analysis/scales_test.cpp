// scales_test.cpp - flexfit::smooth on data of any scale: powers of two change no choice and
// scale every result exactly; what leaves the double range, SPARs past the search's ends, DF
// targets and search starts of any size are fitted soundly or refused, never NaN or inf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "flexfit/flexfit.h"
#include "library_data.h"

namespace flexfit {
namespace {

using testing::same_bits;

std::vector<double> times_power_of_two(const std::vector<double>& v, int e) {
  std::vector<double> r;
  for (double value : v) r.push_back(std::ldexp(value, e));
  return r;
}

void expect_finite(const Fit& f) {
  for (const std::vector<double>* v : {&f.fitted, &f.leverages, &f.estimate, &f.lower, &f.upper}) {
    for (double e : *v) ASSERT_TRUE(std::isfinite(e));
  }
  EXPECT_TRUE(std::isfinite(f.df) && std::isfinite(f.spar) && std::isfinite(f.gcv) &&
              std::isfinite(f.cv));
}

// The message of the fit error smooth throws; empty if it throws none.
std::string fit_error(const std::vector<double>& x, const std::vector<double>& y,
                      const Options& o) {
  try {
    expect_finite(smooth(x, y, o));
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::fit) << e.what();
    return e.what();
  }
  return "";
}

const std::string kBeyondRange = "Result beyond the range of doubles (KO-02)";

// x times 2^kx, y times 2^ky and the weights times 4^kw: the same search steps on the same
// numbers inside, so the same DF and SPAR choice, and every result scaled by its own power,
// rounded once where it is subnormal (y 2^-540 leaves GCV there). The old arithmetic, on the
// data as given, chose another fit from y beyond about 1e+-154.
TEST(Scales, PowersOfTwoChangeNoChoiceAndScaleEveryResultExactly) {
  const testing::Observations d = testing::wavy(40, 2);
  std::vector<double> weights;
  for (std::size_t i = 0; i < d.x.size(); ++i) weights.push_back(0.5 + (i * 37 % 11) / 4.0);
  struct Scale {
    int kx, ky, kw;
  } scales[] = {{-5, 0, 0},  {9, 0, 0},   {0, -540, 0},  {0, 500, 0},
                {-2, 0, 60}, {0, 0, -70}, {4, -300, -40}};
  for (const int derivative : {0, 3, 8}) {
    for (const Method method : {Method::gcv, Method::df, Method::spar}) {
      Options o;
      o.derivative = derivative, o.method = method, o.df = derivative + 5.5, o.spar = 1.0;
      o.t = 2.0, o.weights = weights;
      const int m = derivative + 2;
      const Fit base = smooth(d.x, d.y, o);
      for (const Scale& s : scales) {
        SCOPED_TRACE(std::to_string(derivative) + " " + std::to_string(int(method)) + " " +
                     std::to_string(s.kx) + " " + std::to_string(s.ky) + " " +
                     std::to_string(s.kw));
        const int spar_e = s.kx * (2 * m - 1) + 2 * s.kw;
        const std::vector<double> w = times_power_of_two(weights, 2 * s.kw);
        Options so = o;
        so.weights = w, so.spar = std::ldexp(o.spar, spar_e);
        const Fit f = smooth(times_power_of_two(d.x, s.kx), times_power_of_two(d.y, s.ky), so);
        EXPECT_EQ(f.df, base.df);
        EXPECT_EQ(f.spar, std::ldexp(base.spar, spar_e));
        EXPECT_EQ(f.gcv, std::ldexp(base.gcv, 2 * s.ky + 2 * s.kw));
        EXPECT_EQ(f.cv, std::ldexp(base.cv, 2 * s.ky + 2 * s.kw));
        EXPECT_TRUE(same_bits(f.x, times_power_of_two(base.x, s.kx)));
        EXPECT_TRUE(same_bits(f.fitted, times_power_of_two(base.fitted, s.ky)));
        EXPECT_TRUE(same_bits(f.leverages, base.leverages));
        const int e = s.ky - derivative * s.kx;
        EXPECT_TRUE(same_bits(f.estimate, times_power_of_two(base.estimate, e)));
        EXPECT_TRUE(same_bits(f.lower, times_power_of_two(base.lower, e)));
        EXPECT_TRUE(same_bits(f.upper, times_power_of_two(base.upper, e)));
      }
    }
  }
}

// The review's data of extreme scale: fitted where every result fits the double range, else the
// fit error naming the domain failure, never NaN or inf as a result.
TEST(Scales, ExtremeDataAreFittedOrRefusedWithTheDomainFailure) {
  std::vector<double> curve;  // with scatter: scatter alone would be fitted by a line
  unsigned s = 7;
  for (int i = 0; i < 50; ++i) {
    s = s * 1103515245u + 12345u;
    const double u = static_cast<double>((s >> 8) & 0xFFFF) / 32768.0 - 1.0;
    curve.push_back(std::sin(0.12 * i) + 0.2 * u);
  }
  const auto spaced = [](double gap, double from = 0) {
    std::vector<double> x;
    for (int i = 0; i < 50; ++i) x.push_back(from + i * gap);
    return x;
  };
  const std::vector<double> huge(50, 1.7e308), tiny(50, 5e-324);
  struct Case {
    const char* what;
    std::vector<double> x;
    int derivative;
    std::vector<double> weights;
    std::string error;  // empty: fitted
  } cases[] = {
      {"gaps 1e16 at NORDER 10: SPAR as x^19", spaced(1e16), 8, {}, kBeyondRange},
      {"gaps 1e-18 at NORDER 10", spaced(1e-18), 8, {}, ""},
      {"gaps 1e-30 at NORDER 3", spaced(1e-30), 1, {}, ""},
      {"gaps 1e50 at NORDER 4", spaced(1e50), 2, {}, kBeyondRange},
      {"gaps 1e110 at NORDER 2", spaced(1e110), 0, {}, kBeyondRange},
      {"x near 1e300, gaps 1e285", spaced(1e285, 1e300), 0, {}, kBeyondRange},
      {"gaps 1e90 at NORDER 2", spaced(1e90), 0, {}, ""},
      {"every weight 1.7e308", spaced(0.01), 0, huge, ""},
      {"every weight 5e-324: SPAR as the weight", spaced(0.01), 0, tiny, kBeyondRange},
      {"every weight 1.7e308, gaps 1", spaced(1), 0, huge, kBeyondRange},
      {"every weight 5e-324, gaps 1", spaced(1), 0, tiny, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o;
    o.derivative = c.derivative, o.weights = c.weights;
    const std::string error = fit_error(c.x, curve, o);
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error, "the SPAR search met a domain failure: " + c.error);
    }
  }
  // Tied weights whose sum passes the largest double, and one weight so small beside the others
  // that its variance factor leaves the range.
  std::vector<double> x = spaced(0.01), y = curve, w(50, 1e308);
  x.insert(x.end(), x.begin(), x.begin() + 10), y.insert(y.end(), y.begin(), y.begin() + 10);
  w.resize(60, 1.5e308);
  Options o;
  o.weights = w;
  EXPECT_EQ(fit_error(x, y, o), "");
  w.assign(60, 1.0), w[20] = 5e-324, o.weights = w;
  try {
    smooth(x, y, o);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::argument);
    EXPECT_EQ(std::string(e.what()),
              "weights: the weight at x = 0.2 is too small beside the largest, 1: its variance "
              "factor leaves the double range");
  }
  // y whose GCV, as y squared, passes the largest double.
  Options plain;
  EXPECT_EQ(fit_error(spaced(0.01), times_power_of_two(curve, 540), plain),
            "the SPAR search met a domain failure: " + kBeyondRange);
}

// A fixed SPAR past either end of the search's range: the fit and its limits at it, which past
// t = 20 are the polynomial's to the last bit and below t = -20 the data's, as at any SPAR
// beyond them.
TEST(Scales, FixedSparBeyondTheSearchRangeHasItsLimits) {
  const testing::Observations d = testing::wavy(50, 1);
  struct Case {
    int derivative;
    double spar, beyond_too;
  } cases[] = {{8, 1e300, 1e200}, {0, 5e-324, 1e-300}, {1, 1e300, 1e250}, {1, 5e-324, 1e-280}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.derivative) + " " + std::to_string(c.spar));
    Options o;
    o.derivative = c.derivative, o.method = Method::spar, o.spar = c.spar, o.t = 2.0;
    const Fit f = smooth(d.x, d.y, o);
    expect_finite(f);
    EXPECT_EQ(f.spar, c.spar);
    o.spar = c.beyond_too;
    const Fit g = smooth(d.x, d.y, o);
    EXPECT_EQ(f.df, g.df);
    EXPECT_TRUE(same_bits(f.lower, g.lower) && same_bits(f.upper, g.upper));
  }
}

// DF targets whose square passes the largest double aim at the nearest fit, the interpolating
// end or the polynomial, as any unreachable target; a search starting at SPAR 1e308 or 5e-324
// finds as low a GCV as the default start.
TEST(Scales, TargetsAndStartsOfAnySizeAreSearchedSoundly) {
  const testing::Observations d = testing::wavy(50, 3);
  Options o;
  o.method = Method::df;
  for (const double target : {1e300, 0x1p40, -1e200, -0x1p40}) {
    o.df = target;
    const Fit f = smooth(d.x, d.y, o);
    expect_finite(f);
    if (target > 0) {
      EXPECT_GT(f.df, f.x.size() - 1.0) << target;
    } else {
      EXPECT_LT(f.df, 2.01) << target;
    }
  }
  o.df = 1e300;
  const Fit huge = smooth(d.x, d.y, o);
  o.df = 0x1p40;
  EXPECT_EQ(huge.df, smooth(d.x, d.y, o).df);  // searched as 2^40

  Options gcv;
  const Fit from_default = smooth(d.x, d.y, gcv);
  for (const double start : {1e308, 5e-324}) {
    gcv.spar = start;
    const Fit f = smooth(d.x, d.y, gcv);
    expect_finite(f);
    EXPECT_LE(f.gcv, from_default.gcv * (1 + 1e-3)) << start;  // as low a GCV
  }
}

// A cancel that answers yes stops the call with Cancelled at once; one that never does leaves
// every bit as it was. It is asked in the search and in the limits (60 rows).
TEST(Scales, CancelStopsTheCallWithCancelled) {
  const testing::Observations d = testing::wavy(60, 4);
  Options search;
  search.derivative = 1, search.t = 2.0;
  const Fit want = smooth(d.x, d.y, search);
  Options fixed = search;
  fixed.method = Method::spar, fixed.spar = want.spar;
  for (const Options& call : {search, fixed}) {
    int asked = 0;
    Options never = call;
    never.cancel = [&asked] { return ++asked == 0; };
    const Fit f = smooth(d.x, d.y, never);
    EXPECT_TRUE(same_bits(f.lower, want.lower) && same_bits(f.upper, want.upper));
    EXPECT_EQ(f.spar, want.spar);
    const int all = asked;
    EXPECT_GT(all, 2);
    for (const int stop_at : {1, all / 2, all}) {
      asked = 0;
      Options stopping = call;
      stopping.cancel = [&asked, stop_at] { return ++asked >= stop_at; };
      EXPECT_THROW(smooth(d.x, d.y, stopping), Cancelled) << stop_at;
      EXPECT_EQ(asked, stop_at);
    }
  }
}

}  // namespace
}  // namespace flexfit
