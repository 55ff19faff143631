// accuracy_check.cpp - one analysis as the dialogue runs it, and the bounds it is held to.
#include "accuracy_check.h"

#include <algorithm>
#include <cmath>

#include "derivatives/estimates/fitderiv.h"
#include "smoother/smooth.h"

namespace flexfit::reference {
namespace {

// Runs one analysis in the program's arithmetic and holds it to a high-precision reference.
// analyse() makes the fit and then its derivative, passing work areas and a mark from one step to
// the next; expect_within_bounds() compares the outcome with a reference fit and with the
// derivative of that fit. The scale helpers convert between SPAR and the search variable, so that
// callers can choose where to fit. Differences are taken in the reference's number type R and
// narrowed to double only for results and messages.
double y_scale(const PointSet& s) {
  double big = 0;
  for (double v : s.y) big = std::max(big, std::abs(v));
  return big;
}

// |value - ref| <= bound * |ref| (relative) or <= bound (absolute), NaN exactly where ref is NaN.
template <class R>
::testing::AssertionResult near(const char* what, double value, const R& ref, double bound,
                                bool relative) {
  // A nan reference is settled first, because no comparison with nan holds. For the same reason a
  // nan value against an ordinary reference fails the test below.
  if (isnan(ref)) {
    if (std::isnan(value)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " is " << value << ", reference NaN";
  }
  const R error = abs(R(value) - ref);
  // With a relative bound and a reference of 0 nothing is allowed, so the value must then be
  // exactly 0.
  const R allowed = relative ? R(bound * abs(ref)) : R(bound);
  if (error <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " " << value << " off by " << static_cast<double>(error)
         << (relative ? " (" + std::to_string(static_cast<double>(error / abs(ref))) + " relative)"
                      : std::string());
}

}  // namespace

// Both band routines write into the same work array, from which spar_scale then takes its result,
// so they have to run first and with the same n, order and spacing flag.
double search_scale(const PointSet& s, int norder) {
  const int n = s.n();
  const int m = norder;
  std::vector<double> work(static_cast<std::size_t>(smoother::smooth_work_size(n, m)));
  const bool equal = smoother::exactly_equal_spacing(n, s.x);
  smoother::ROUGHBAND<double>(n, n - m, m, s.x, work, equal);
  smoother::PENALBAND<double>(n, m, s.x, s.w, work, equal);
  return smoother::spar_scale<double>(n, m, std::span<const double>(work));
}

// At t = 1/3 the exponent 6t - 2 is 0 and the SPAR equals the scale itself; t_of goes the other
// way.
double spar_at(const PointSet& s, int norder, double t) {
  math::Fault fault = math::Fault::none;
  return smoother::spar_of_search_variable(t, search_scale(s, norder), fault);
}

double t_of(const PointSet& s, int norder, double spar) {
  math::Fault fault = math::Fault::none;
  return smoother::search_variable_of(spar, search_scale(s, norder), fault);
}

Analysis analyse(const PointSet& s, int norder, int method, double spar, double df) {
  const int n = s.n();
  Analysis a;
  a.fitted.assign(s.x.size(), 0.0);
  a.leverages.assign(s.x.size(), 0.0);
  a.deriv.assign(s.x.size(), 0.0);
  // SMOOTH gets these two by name as a.spar and a.df, so the entry values must be in place before
  // the call.
  a.spar = spar;
  a.df = df;
  // SMOOTH and FITDERIV use this array one after the other, so it takes the larger of their two
  // sizes.
  std::vector<double> work(static_cast<std::size_t>(
      std::max(smoother::smooth_work_size(n, norder), derivatives::fitderiv_work_size(n, norder))));
  std::vector<double> state_space(smoother::state_space_work_size(n, 1, norder));
  std::vector<smoother::wide> area(derivatives::fitderiv_wide_size(n, norder, 1));
  std::vector<smoother::deep> deep_area(smoother::smooth_deep_size(n, norder, 1));
  smoother::SMOOTH(n, 1, norder, s.x, s.w, s.y, a.fitted, a.leverages, a.gcv, a.cv, a.df, a.spar,
                   static_cast<double>(n), work, method, 0, a.ier,
                   smoother::SmoothArea{state_space, area, deep_area, a.mark});
  // Has to follow SMOOTH directly: it takes the fitted values together with the wide and deep
  // areas and the mark that SMOOTH was given. The points serve both as the data's places and as
  // the places of the estimates.
  derivatives::FITDERIV(n, n, 1, norder, norder - 2, s.x, a.fitted, s.x, a.deriv, work, a.deriv_ier,
                        area, deep_area, a.mark);
  return a;
}

// One scale serves all points: with references 2 and -4 and a largest error of 1e-10, the result
// is 1e-10 / 4 = 2.5e-11.
template <class R>
double fit_error(const PointSet& s, std::span<const double> fitted, const FitOf<R>& ref) {
  R big = 0;
  R worst = 0;
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    big = std::max(big, R(abs(ref.fitted[i])));
    worst = std::max(worst, R(abs(R(fitted[i]) - ref.fitted[i])));
  }
  if (big == 0) big = y_scale(s);
  return static_cast<double>(worst / big);
}

// A failed ASSERT leaves only this function, so the caller goes on after it.
template <class R>
void expect_within_bounds(const PointSet& s, int norder, const Analysis& ours,
                          const FitOf<R>& ref) {
  ASSERT_EQ(ref.ier, 0);
  ASSERT_EQ(ours.ier, 0);
  constexpr double kBound = 1e-10;
  EXPECT_LE(fit_error(s, ours.fitted, ref), kBound) << "fitted values";
  for (std::size_t i = 0; i < ours.leverages.size(); ++i) {
    ASSERT_TRUE(near("leverage", ours.leverages[i], ref.leverages[i], kBound, false)) << i;
  }
  EXPECT_TRUE(near("DF", ours.df, ref.df, kBound, true));
  EXPECT_TRUE(near("GCV", ours.gcv, ref.gcv, kBound, true));
  EXPECT_TRUE(near("CV", ours.cv, ref.cv, kBound, true));

  int ier = 0;
  // Differentiates the reference's own fitted values, so the comparison covers the error of our
  // fit as well as that of our derivative step.
  const std::vector<R> exact = derivative_at<R>(s.x, ref.fitted, norder, norder - 2, ier);
  ASSERT_EQ(ier, 0);
  ASSERT_EQ(ours.deriv_ier, 0);
  R big = 0;
  R worst = 0;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    big = std::max(big, R(abs(exact[i])));
    worst = std::max(worst, R(abs(R(ours.deriv[i]) - exact[i])));
  }
  // Multiplying instead of dividing keeps the test meaningful when all reference derivatives are
  // 0: ours must then be 0 too.
  EXPECT_LE(worst, 1e-3 * big) << "derivative of order " << norder - 2 << " off by "
                               << static_cast<double>(worst / big) << " of its largest magnitude";
}

// The templates are defined in this source file, so each number type used elsewhere needs its
// instantiation here, or the program will not link.
#define FLEXFIT_ACCURACY_AT(R)                                                             \
  template double fit_error<R>(const PointSet&, std::span<const double>, const FitOf<R>&); \
  template void expect_within_bounds<R>(const PointSet&, int, const Analysis&, const FitOf<R>&);
FLEXFIT_ACCURACY_AT(Real)
FLEXFIT_ACCURACY_AT(Real400)
FLEXFIT_ACCURACY_AT(Real500)
#undef FLEXFIT_ACCURACY_AT

}  // namespace flexfit::reference
