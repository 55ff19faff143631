// state_space_smoother_test.cpp - the prepared smoother matrix against the fit's own fitted values
// and leverages, and against the dense smoother matrix of the reference.
#include "smoother/fitted_spline/state_space_smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "state_space_check.h"
#include "state_space_reference.h"

namespace flexfit::smoother {
namespace {

using reference::Real;
using reference::Real400;
using testing::PointSet;

template <class F>
struct Prepared {
  std::vector<F> smoother;
  int ier = 0;
};

template <class F>
Prepared<F> prepared(const PointSet& s, int m, double spar) {
  const int n = s.n();
  Prepared<F> p;
  p.smoother.resize(state_space_smoother_size(n, m));
  std::vector<F> work(state_space_prepare_work_size(n, m));
  prepare_state_space_smoother<F>(n, m, s.x, s.w, spar, p.smoother, work, p.ier);
  return p;
}

// H v (or H' v) for nvec vectors of n values, column after column.
template <class F>
std::vector<F> applied(const PointSet& s, int m, const Prepared<F>& p, const std::vector<F>& v,
                       bool transposed) {
  const int n = s.n();
  const int nvec = static_cast<int>(v.size()) / n;
  std::vector<F> hv(v.size()), work(state_space_apply_work_size(n, m));
  apply_state_space_smoother<F>(n, m, p.smoother, nvec, v, hv, transposed, work);
  return hv;
}

template <class F>
std::vector<F> identity(int n) {
  std::vector<F> e(static_cast<std::size_t>(n) * n, F(0));
  for (int i = 0; i < n; ++i) e[static_cast<std::size_t>(i) * n + i] = 1;
  return e;
}

// H y against the fitted values of the fit, and the diagonal of H against its leverages, to the
// rounding of the two ways of doing the same operations.
template <class F>
void check_against_the_fit(const PointSet& s, int m, double t, double bound) {
  SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", t " + std::to_string(t));
  const int n = s.n();
  const double spar = testing::spar_at(s, m, t);
  const auto fit = testing::state_space<F>(s, m, spar);
  const Prepared<F> p = prepared<F>(s, m, spar);
  ASSERT_EQ(fit.ier, 0);
  ASSERT_EQ(p.ier, 0);
  const std::vector<F> y(s.y.begin(), s.y.end());
  const std::vector<F> hy = applied(s, m, p, y, false);
  F big = 0, worst = 0;
  for (int i = 0; i < n; ++i) {
    big = std::max(big, F(abs(fit.fitted[i])));
    worst = std::max(worst, F(abs(hy[i] - fit.fitted[i])));
  }
  EXPECT_LE(static_cast<double>(worst / big), bound) << "H y";
  const std::vector<F> h = applied(s, m, p, identity<F>(n), false);
  F lev = 0;
  for (int i = 0; i < n; ++i)
    lev = std::max(lev, F(abs(h[static_cast<std::size_t>(i) * n + i] - fit.leverages[i])));
  EXPECT_LE(static_cast<double>(lev), bound) << "diagonal of H";
}

TEST(StateSpaceSmoother, AppliedToTheResponsesGivesTheFit) {
  const PointSet s = reference::realistic_data(41, 160);
  for (int m : {2, 4, 7, 10}) {
    for (double t : {0.0, 2.0, 5.0}) check_against_the_fit<double>(s, m, t, 1e-13);
  }
}

TEST(StateSpaceSmoother, WideAppliedToTheResponsesGivesTheWideFit) {
  const PointSet s = reference::realistic_data(42, 60);
  for (int m : {3, 10}) check_against_the_fit<wide>(s, m, 2.0, 1e-31);
}

// Every entry of H and of H' against the reference's H, formed column by column as the fits of
// the unit vectors: n columns, several blocks of vectors and a partial last one.
TEST(StateSpaceSmoother, MatchesTheDenseReferenceMatrix) {
  const PointSet s = reference::realistic_data(43, 44);
  const int n = s.n();
  ASSERT_EQ(n % kSmootherBlock == 0, false);
  for (int m : {2, 5, 10}) {
    for (double t : {1.0, 4.0}) {
      SCOPED_TRACE(s.label + ", NORDER " + std::to_string(m) + ", t " + std::to_string(t));
      const double spar = testing::spar_at(s, m, t);
      const Prepared<double> p = prepared<double>(s, m, spar);
      ASSERT_EQ(p.ier, 0);
      const std::vector<double> h = applied(s, m, p, identity<double>(n), false);
      const std::vector<double> ht = applied(s, m, p, identity<double>(n), true);
      double worst = 0, worst_t = 0;
      for (int j = 0; j < n; ++j) {
        std::vector<double> e(s.x.size(), 0.0);
        e[static_cast<std::size_t>(j)] = 1;
        std::vector<Real> column;
        if (t <= 3) {
          column = testing::exact_reference_at<Real>(s.x, s.w, e, m, spar).fitted;
        } else {
          for (const Real400& v : testing::exact_reference_at<Real400>(s.x, s.w, e, m, spar).fitted)
            column.push_back(Real(v));
        }
        for (int i = 0; i < n; ++i) {
          const Real ref = column[static_cast<std::size_t>(i)];  // H(i, j)
          const std::size_t ij = static_cast<std::size_t>(j) * n + i,
                            ji = static_cast<std::size_t>(i) * n + j;
          worst = std::max(worst, static_cast<double>(abs(Real(h[ij]) - ref)));
          worst_t = std::max(worst_t, static_cast<double>(abs(Real(ht[ji]) - ref)));
        }
      }
      EXPECT_LE(worst, 1e-10) << "H";
      EXPECT_LE(worst_t, 1e-10) << "H'";
    }
  }
}

// Fewer vectors than a block, in the work sized for them alone, and applied in place (hv the
// vectors themselves), give the bits they give among a whole block's in the full work: each lane
// is its own. In double and double-double, H and H', 1 to 7 vectors of 8 taken from the middle.
template <class F>
void check_partial_blocks(const PointSet& s, int m, double spar) {
  const int n = s.n();
  const std::size_t nn = static_cast<std::size_t>(n);
  const Prepared<F> p = prepared<F>(s, m, spar);
  ASSERT_EQ(p.ier, 0);
  std::vector<F> block(nn * kSmootherBlock);
  for (std::size_t k = 0; k < block.size(); ++k)
    block[k] = F(std::sin(0.37 * static_cast<double>(k)));
  for (bool transposed : {false, true}) {
    const std::vector<F> whole = applied(s, m, p, block, transposed);
    for (int count = 1; count < kSmootherBlock; ++count) {
      SCOPED_TRACE(std::to_string(count) + " vectors" + (transposed ? ", H'" : ""));
      const std::size_t first = nn * static_cast<std::size_t>(kSmootherBlock - count);
      std::vector<F> v(block.begin() + first, block.end());
      std::vector<F> work(state_space_apply_work_size(n, m, count));
      ASSERT_LE(work.size(), state_space_apply_work_size(n, m));
      apply_state_space_smoother<F>(n, m, p.smoother, count, v, v, transposed, work);
      for (std::size_t k = 0; k < v.size(); ++k) {
        ASSERT_EQ(std::memcmp(&v[k], &whole[first + k], sizeof(F)), 0) << k;
      }
    }
  }
}

TEST(StateSpaceSmoother, FewVectorsInTheirOwnWorkAndInPlaceGiveTheSameBits) {
  const PointSet s = reference::realistic_data(46, 40);
  for (int m : {2, 4}) {
    SCOPED_TRACE("NORDER " + std::to_string(m));
    const double spar = testing::spar_at(s, m, 2.0);
    check_partial_blocks<double>(s, m, spar);
    check_partial_blocks<dd>(s, m, spar);
  }
}

TEST(StateSpaceSmoother, SparZeroIsTheIdentity) {
  const PointSet s = reference::realistic_data(44, 30);
  const int n = s.n();
  const Prepared<double> p = prepared<double>(s, 4, 0.0);
  ASSERT_EQ(p.ier, 0);
  for (bool transposed : {false, true})
    EXPECT_EQ(applied(s, 4, p, identity<double>(n), transposed), identity<double>(n));
}

TEST(StateSpaceSmoother, ErrorCodes) {
  const PointSet s = reference::realistic_data(45, 30);
  EXPECT_EQ(prepared<double>(s, 4, -1.0).ier, 1);
  EXPECT_EQ(prepared<double>(s, 11, 1.0).ier, 4);
  PointSet glued = s;
  glued.x[0] = 0;
  glued.x[1] = 5e-324;
  EXPECT_EQ(prepared<double>(glued, 10, 1.0).ier, 2);
}

}  // namespace
}  // namespace flexfit::smoother
