// svg_picture_test.cpp - the SVG picture of real results: markers, curve, band and zero line
// inside the frame, as many and in the order the results file says; what is drawn over what.
#include "svg_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "plot_fixture.h"
#include "results_text.h"

namespace flexfit::plot::testing {
namespace {

// The plots are looked up by these texts, so they have to match the plotter's key wording to the
// letter; after a change on one side only, plot_with_key returns nullptr and the tests fail.
constexpr char kPointsKey[] = "Y, the merged points";
constexpr char kCurveKey[] = "PRED, the fitted curve";
constexpr char kDerivativeKey[] = "DERIV, the estimated derivative";
constexpr char kBandKey[] = "LOWER to UPPER";

// The comparison is strict, so two points at one x fail; none or a single point passes without a
// check.
void expect_increasing_x(const std::vector<SvgPoint>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_LT(points[i - 1].x, points[i].x) << "at point " << i;
  }
}

// The picture against the results file it was drawn from.
void expect_picture_of(const SvgPicture& svg, const ResultsText& results) {
  // The ASSERTs here leave only this helper; the calling test goes on with its next case.
  const std::size_t n = results.x.size();
  ASSERT_GT(n, 0u);
  const SvgPlot* estimate = plot_with_key(svg, results.curve ? kCurveKey : kDerivativeKey);
  ASSERT_NE(estimate, nullptr);
  // The key sample is drawn with vertices of its own below the frame; without this filter they
  // would be counted along with the n of the estimate.
  const auto vertices = inside(svg.frame, estimate->vertices);
  EXPECT_EQ(vertices.size(), n) << "one vertex per point";
  expect_increasing_x(vertices);

  const SvgPlot* band = plot_with_key(svg, kBandKey);
  // Checked both ways: a band drawn though the limits agree with the estimate fails just as a
  // missing one does.
  EXPECT_EQ(band != nullptr, results.limits_differ);
  if (band != nullptr) {
    std::size_t drawn = 0;
    for (const auto& polygon : band->polygons) {
      // A polygon counts only with all its points inside the frame, which leaves out the key's
      // sample. An empty one would pass that comparison as 0 == 0, hence the first condition.
      if (!polygon.empty() && inside(svg.frame, polygon).size() == polygon.size()) ++drawn;
    }
    EXPECT_EQ(drawn, 1u) << "one band polygon inside the frame";
  }

  if (results.curve) {
    const SvgPlot* points = plot_with_key(svg, kPointsKey);
    ASSERT_NE(points, nullptr);
    const auto markers = inside(svg.frame, points->markers);
    // This has to stop the helper on a mismatch, since the loops below index markers up to n - 1.
    ASSERT_EQ(markers.size(), n) << "one marker per merged point";
    expect_increasing_x(markers);
    // A larger Y is drawn higher: a smaller SVG y.
    for (std::size_t i = 0; i < n; ++i) {
      // Running over both orders of i and j meets each unequal pair once in the direction that is
      // tested; equal Y values are not compared. It relies on marker i belonging to row i of the
      // results.
      for (std::size_t j = 0; j < n; ++j) {
        if (results.y[i] < results.y[j]) {
          EXPECT_GT(markers[i].y, markers[j].y) << i << " " << j;
        }
      }
    }
  } else {
    // A derivative has no merged points to show; in their place the picture has a zero line, which
    // carries no key text and so is found under "".
    const SvgPlot* zero = plot_with_key(svg, "");
    ASSERT_NE(zero, nullptr) << "a zero line";
    const auto ends = inside(svg.frame, zero->vertices);
    ASSERT_EQ(ends.size(), 2u);
    // Level, and spanning exactly the x range of the estimate, from its first vertex to its last.
    EXPECT_EQ(ends[0].y, ends[1].y);
    EXPECT_EQ(ends[0].x, vertices.front().x);
    EXPECT_EQ(ends[1].x, vertices.back().x);
  }
}

using SvgTest = PlotTest;

TEST_F(SvgTest, ExampleSessionsInBothLayouts) {
  run_example("session.txt", "growth_rate.txt");
  run_example("session_intervals.txt", "growth_curve.txt");
  // The two results take the two branches of expect_picture_of: growth_rate is a derivative
  // without a band, growth_curve a curve with one.
  for (const char* name : {"growth_rate", "growth_curve"}) {
    SCOPED_TRACE(name);
    const std::string svg = std::string(name) + ".svg";
    const ChildRun run = plot({std::string(name) + ".txt", "-o", svg});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const ResultsText results = read_results_text(at(std::string(name) + ".txt"));
    EXPECT_EQ(results.curve, std::string(name) == "growth_curve");
    EXPECT_EQ(results.limits_differ, std::string(name) == "growth_curve") << "intervals asked";
    const SvgPicture picture = read_svg(at(svg));
    // The size drawn when no --size is given; the band test below passes one.
    EXPECT_EQ(picture.width, "800");
    EXPECT_EQ(picture.height, "600");
    expect_picture_of(picture, results);
  }
}

// A t of "0" does ask for intervals, but both limits then equal the estimate and no band is due; a
// negative t still makes them differ, so it gets its band.
struct BandCase {
  int order;
  std::optional<std::string> t;  // no intervals without one
  bool band;
};

TEST_F(SvgTest, BandExactlyWhenTheLimitsDifferFromTheEstimate) {
  const BandCase cases[] = {
      {0, "2.201", true}, {0, "0", false}, {0, "-2.201", true}, {0, std::nullopt, false},
      {1, "2.201", true}, {1, "0", false}, {1, "-2.201", true}, {2, "1", true},
  };
  for (const BandCase& c : cases) {
    // The cases share the names r.txt and r.svg, so only this trace tells which one failed.
    SCOPED_TRACE("order " + std::to_string(c.order) + " t " + c.t.value_or("none"));
    run_flexfit(growth_session(c.order, c.t, "r.txt"), "r.txt");
    const ResultsText results = read_results_text(at("r.txt"));
    // The results file is checked before the picture, so a wrong flag here points at the fit's
    // output and not at the plotter.
    EXPECT_EQ(results.limits_differ, c.band);
    const ChildRun run = plot({"r.txt", "-o", "r.svg", "--size", "640x480"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const SvgPicture picture = read_svg(at("r.svg"));
    EXPECT_EQ(picture.width, "640");
    EXPECT_EQ(picture.height, "480");
    expect_picture_of(picture, results);
  }
}

TEST_F(SvgTest, ObservationsOfTheDataFileShowTheirSpread) {
  run_example("session_intervals.txt", "growth_curve.txt");
  struct Case {
    std::vector<std::string> missing;
    std::size_t drawn;  // of the 21 records of column 1, one is -999
  };
  // Without --missing the -999 is an ordinary Y value: its marker is drawn too, making 21 instead
  // of 20.
  for (const Case& c : {Case{{"--missing", "-999"}, 20}, Case{{}, 21}}) {
    std::vector<std::string> args = {"growth_curve.txt", "-o", "c.svg",    "--data", "growth.dat",
                                     "--yvars",          "2",  "--column", "1"};
    args.insert(args.end(), c.missing.begin(), c.missing.end());
    const ChildRun run = plot(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const SvgPicture picture = read_svg(at("c.svg"));
    const SvgPlot* observations = plot_with_key(picture, "observations of Y column 1");
    ASSERT_NE(observations, nullptr);
    const auto markers = inside(picture.frame, observations->markers);
    ASSERT_EQ(markers.size(), c.drawn);
    // File order is X order here; the two records at X = 4 and the two at X = 8 share an x.
    int shared = 0;
    for (std::size_t i = 1; i < markers.size(); ++i) {
      EXPECT_LE(markers[i - 1].x, markers[i].x);
      // Counts neighbours at one x: one pair at X = 4 and one at X = 8 give 2, with or without the
      // -999 record.
      if (markers[i - 1].x == markers[i].x) ++shared;
    }
    EXPECT_EQ(shared, 2);
    const SvgPlot* points = plot_with_key(picture, kPointsKey);
    ASSERT_NE(points, nullptr);
    // The 20 valid records less the 2 that share an X leave 18 merged points; they come from the
    // results file, so --missing does not change them.
    EXPECT_EQ(inside(picture.frame, points->markers).size(), 18u);
  }
}

TEST_F(SvgTest, LimitsThatAreNanDrawNoBandAndSaySo) {
  run_example("session_intervals.txt", "growth_curve.txt");
  // LOWER and UPPER (columns 73-120) as nan on every line, the estimate left as it is.
  std::string bytes = file_bytes(at("growth_curve.txt"));
  // 21 blanks and "nan" fill one 24-column field; two of them cover the 48 columns.
  const std::string nan_field = std::string(21, ' ') + "nan";
  // Starts after the first newline, so the first line stays as it is. The loop ends because the
  // file's last byte is a newline, which puts line at bytes.size().
  for (std::size_t line = bytes.find('\n') + 1; line < bytes.size();
       line = bytes.find('\n', line) + 1) {
    // Column 73 is offset 72. As many bytes go in as come out, so the line ends and all later
    // offsets stay put.
    bytes.replace(line + 72, 48, nan_field + nan_field);
  }
  write("nan_limits.txt", bytes);
  const ChildRun run = plot({"nan_limits.txt", "-o", "n.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Status 0 together with a message: the missing band is reported, but the picture is still made.
  EXPECT_EQ(run.err,
            "flexfit-plot: no band drawn: LOWER and UPPER are nan at every point, so the results "
            "file holds no confidence limits\n");
  const SvgPicture picture = read_svg(at("n.svg"));
  EXPECT_EQ(plot_with_key(picture, kBandKey), nullptr);
  const SvgPlot* curve = plot_with_key(picture, kCurveKey);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(inside(picture.frame, curve->vertices).size(), 18u);
}

// The keys of the picture's plots in drawing order ("" for the zero line).
std::vector<std::string> drawing_order(const SvgPicture& picture) {
  std::vector<std::string> keys;
  for (const SvgPlot& p : picture.plots) keys.push_back(p.key);
  return keys;
}

TEST_F(SvgTest, BandFirstThenThePointsThenTheEstimateOnTop) {
  run_example("session_intervals.txt", "growth_curve.txt");
  ChildRun run = plot({"growth_curve.txt", "-o", "c.svg", "--data", "growth.dat", "--yvars", "2",
                       "--column", "1", "--missing", "-999"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Comparing the whole list also fixes the number of plots: an extra or a missing one fails, not
  // just a wrong order.
  EXPECT_EQ(
      drawing_order(read_svg(at("c.svg"))),
      (std::vector<std::string>{kBandKey, "observations of Y column 1", kPointsKey, kCurveKey}));

  run_flexfit(growth_session(1, "2.201", "d.txt"), "d.txt");
  run = plot({"d.txt", "-o", "d.svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The zero line, with its empty key, lies over the band and under the derivative.
  EXPECT_EQ(drawing_order(read_svg(at("d.svg"))),
            (std::vector<std::string>{kBandKey, "", kDerivativeKey}));
}

// n points on a wave, one observation each.
std::string wave(int n) {
  // Every x occurs once, so no records merge and n records give n merged points. The first line is
  // "1 0.149833": sin(0.1) + 1/20.
  std::string data;
  for (int i = 1; i <= n; ++i) {
    data += std::to_string(i) + " " + std::to_string(std::sin(i / 10.0) + (i % 7) / 20.0) + "\n";
  }
  return data;
}

// The scale of every marker of the plot with `key` inside the frame.
std::vector<double> scales_of(const SvgPicture& picture, const std::string& key) {
  std::vector<double> scales;
  const SvgPlot* p = plot_with_key(picture, key);
  // An unknown key gives an empty list, which the caller's size check reports.
  if (p == nullptr) return scales;
  for (std::size_t i = 0; i < p->markers.size(); ++i) {
    // markers and marker_scales run in parallel, so index i must be the same in both; the frame
    // test drops the key's sample.
    if (picture.frame.holds(p->markers[i])) scales.push_back(p->marker_scales[i]);
  }
  return scales;
}

TEST_F(SvgTest, MarkersAreSmallerAboveTwoHundredPoints) {
  // 200 and 201 lie on either side of the limit at which the markers shrink. Each run adds one
  // size per key in the order of the key loop, so index 0 is the observations and index 1 the
  // merged points.
  std::vector<double> at_200, at_201;  // the size of the observations, then of the merged points
  for (const int n : {200, 201}) {
    SCOPED_TRACE(std::to_string(n) + " points");
    const std::string name = "w" + std::to_string(n);
    write(name + ".dat", wave(n));
    run_flexfit("\n" + name + ".dat\n1\n-999\nyes\n1\n0\n1\n1\n\nno\n" + name + ".txt\nno\n",
                name + ".txt");
    const ChildRun run = plot({name + ".txt", "-o", name + ".svg", "--data", name + ".dat",
                               "--yvars", "1", "--column", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const SvgPicture picture = read_svg(at(name + ".svg"));
    for (const char* key : {"observations of Y column 1", kPointsKey}) {
      const std::vector<double> scales = scales_of(picture, key);
      // Also makes sure that the list is not empty before low and high are dereferenced.
      ASSERT_EQ(scales.size(), static_cast<std::size_t>(n)) << key;
      const auto [low, high] = std::minmax_element(scales.begin(), scales.end());
      EXPECT_EQ(*low, *high) << key << ": one size for all";
      (n == 200 ? at_200 : at_201).push_back(*low);
    }
  }
  ASSERT_EQ(at_200.size(), 2u);
  ASSERT_EQ(at_201.size(), 2u);
  EXPECT_LT(at_201[0], at_200[0]) << "observations";
  EXPECT_LT(at_201[1], at_200[1]) << "merged points";
}

}  // namespace
}  // namespace flexfit::plot::testing
