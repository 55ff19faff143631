// gauss_nodes_test.cpp - GAUSSNODES against an independently bracketed rule and exactness.
#include "smoother/band/gauss_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference_spline.h"

namespace flexfit::smoother {
namespace {

TEST(GaussNodes, MatchesBisectedLegendreRootsForEveryOrder) {
  const double a = -0.75, b = 2.5;
  for (int m = 2; m <= 10; ++m) {
    std::vector<double> nodes(m), weights(m);
    GAUSSNODES<double>(m, a, b, nodes, weights);
    std::vector<reference::Real> z, w;
    reference::gauss_rule(m, z, w);
    ASSERT_EQ(static_cast<int>(z.size()), m);
    for (int i = 0; i < m; ++i) {
      const double node = static_cast<double>((a + b) / 2 + (b - a) / 2 * z[i]);
      const double weight = static_cast<double>((b - a) / 2 * w[i]);
      EXPECT_NEAR(nodes[i], node, 1e-14) << "m=" << m << " i=" << i;
      // The weight takes pp at the abscissa before the last Newton step (up to 3e-14 away),
      // which costs the outer weights up to about 1e-13 relative.
      EXPECT_NEAR(weights[i], weight, 2e-13 * weight) << "m=" << m << " i=" << i;
    }
  }
}

TEST(GaussNodes, IntegratesMonomialsUpToDegreeTwoMMinusOne) {
  const double a = 1.0, b = 3.0;
  for (int m = 2; m <= 10; ++m) {
    std::vector<double> nodes(m), weights(m);
    GAUSSNODES<double>(m, a, b, nodes, weights);
    for (int deg = 0; deg <= 2 * m - 1; ++deg) {
      double sum = 0;
      for (int i = 0; i < m; ++i) sum += weights[i] * std::pow(nodes[i], deg);
      const double exact = (std::pow(b, deg + 1) - std::pow(a, deg + 1)) / (deg + 1);
      EXPECT_NEAR(sum / exact, 1.0, 1e-13) << "m=" << m << " degree " << deg;
    }
  }
}

TEST(GaussNodes, TwoPointRuleIsPlusMinusOneOverRootThree) {
  std::vector<double> nodes(2), weights(2);
  GAUSSNODES<double>(2, -1.0, 1.0, nodes, weights);
  EXPECT_DOUBLE_EQ(nodes[0], -1.0 / std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(nodes[1], 1.0 / std::sqrt(3.0));
  EXPECT_NEAR(weights[0], 1.0, 1e-14);
  EXPECT_NEAR(weights[1], 1.0, 1e-14);
}

}  // namespace
}  // namespace flexfit::smoother
