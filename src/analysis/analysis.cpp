// analysis.cpp - an analysis: the calls into the numerics, and the areas they work in.
#include "analysis/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "derivatives/estimates/estimate_accuracy.h"
#include "derivatives/estimates/fitderiv.h"
#include "derivatives/limits/conflimits.h"
#include "smoother/search/extended_search.h"
#include "smoother/search/search_range.h"
#include "smoother/search/spar_search.h"
#include "smoother/smooth.h"

namespace flexfit::analysis {

namespace {

// Runs one analysis in stages over shared storage: the fit fills the fitted values and leaves its
// unrounded form in the work areas, the derivative step continues from both, and the interval step
// uses the SPAR the fit recorded. Call fit first, then derive or the limits; a new fit leaves
// earlier estimates and half-widths in place until their steps run again. A refused fit is carried
// forward as NaN, so later steps cannot pass off old numbers as results.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

std::size_t sz(int v) {
  return static_cast<std::size_t>(v);
}

// Gaps below this share of the span make the estimates checked by a fit in the next type.
constexpr double kCloseAbscissae = 1e-6;
// Gaps below this share of the span (x a few roundings apart) are refused by the derivative
// step and by the interval step above NORDER 2: there every type's interpolation of the fit is
// noise, and on pairs 3e-17 of the span apart (NORDER 6, the polynomial) the checks between the
// types, all equally wrong, passed estimates off by 0.13 of their largest. Pairs 3e-16 of it
// apart were refused by those checks, 3e-15 apart served.
constexpr double kTooClose = 1e-16;

// Whether some gap of the strictly increasing x is below share * (x[n-1] - x[0]).
bool gaps_below(std::span<const double> x, double share) {
  if (x.size() < 2) return false;
  const double span = x.back() - x.front();
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i] - x[i - 1] < share * span) return true;
  }
  return false;
}

double largest_magnitude(std::span<const double> v) {
  double largest = 0;
  for (double e : v) largest = std::max(largest, std::abs(e));
  return largest;
}

double largest_difference(std::span<const double> a, std::span<const double> b) {
  double largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

}  // namespace

// The areas SMOOTH and FITDERIV share (the state-space form's, and the wide and deep ones holding
// the unrounded fit the derivative step continues from, with their mark, at the orders that make
// one), and those of the interval step, made on first use.
struct Analysis::Areas {
  Areas(int n, int norder)
      : points(n),
        order(norder),
        wide(smoother::needs_wide_fit(norder) ? derivatives::fitderiv_wide_size(n, norder, 1) : 0),
        deep(smoother::needs_deep_fit(norder) ? smoother::smooth_deep_size(n, norder, 1) : 0) {
    make_scratch();
  }
  // work and state_space hold nothing from one call to the next (the fit the estimate continues
  // from stays in wide or deep): given back while the interval step works, whose peak they would
  // add to, and made again for the next fit or estimate.
  void make_scratch() {
    if (work.empty()) {
      work.resize(std::max(smoother::smooth_work_size(points, order),
                           derivatives::fitderiv_work_size(points, order)));
    }
    if (state_space.empty()) state_space.resize(smoother::state_space_work_size(points, 1, order));
  }
  void release_scratch() {
    std::vector<double>().swap(work);  // = {} would keep the storage
    std::vector<double>().swap(state_space);
  }

  int points, order;

  std::vector<double> work;
  std::vector<double> state_space;
  std::vector<smoother::wide> wide;
  std::vector<smoother::deep> deep;
  smoother::WideMark mark{};
  std::vector<int> check_intervals;  // the estimate's accuracy check
  std::optional<derivatives::ConfLimitsAreas> limits;
};

namespace {

// 2^e times what makes the largest of values (positive) lie in [1, 2), or [1, 4) with an even e
// when even; 0 when there is no such value.
int normalising_exponent(double largest, bool even) {
  if (!(largest > 0) || !std::isfinite(largest)) return 0;
  int e = 0;
  std::frexp(largest, &e);
  const int k = 1 - e;
  return even && k % 2 != 0 ? k + 1 : k;
}

// v * 2^e, rounded once where the result is not a normal double.
void scale_all(std::vector<double>& v, int e) {
  if (e == 0) return;
  for (double& value : v) value = std::ldexp(value, e);
}

Points scaled_points(const Points& p, int& ex, int& ey, int& ew) {
  const int n = p.n();
  ex = ey = ew = 0;
  if (n >= 2) {
    const double range = p.x[sz(n) - 1] - p.x[0];
    ex = std::isinf(range) ? normalising_exponent(p.x[sz(n) - 1] / 2 - p.x[0] / 2, false) - 1
                           : normalising_exponent(range, false);
  }
  double ymax = 0, wmax = 0;
  for (double v : p.y) ymax = std::max(ymax, std::abs(v));
  for (double v : p.w) wmax = std::max(wmax, v);
  ey = normalising_exponent(ymax, false);
  ew = normalising_exponent(wmax, true);
  Points s{p.x, p.y, p.w, {}};  // the counts stay the points' own
  scale_all(s.x, ex);
  scale_all(s.y, ey);
  scale_all(s.w, ew);
  return s;
}

bool all_finite(std::span<const double> v) {
  return std::all_of(v.begin(), v.end(), [](double e) { return std::isfinite(e); });
}

}  // namespace

Analysis::Analysis(Points points, int norder, int w_exponent)
    : points_(std::move(points)),
      scaled_(scaled_points(points_, exponents_.x, exponents_.y, exponents_.w)),
      w_exponent_(w_exponent),
      norder_(norder),
      fitted_(sz(points_.n())),
      numerics_fitted_(sz(points_.n())),
      leverages_(sz(points_.n())),
      estimate_(sz(points_.n())),
      half_widths_(sz(points_.n())),
      areas_(std::make_unique<Areas>(points_.n(), norder)) {}

// Defaulted here, where Areas is a complete type, as unique_ptr needs to delete it.
Analysis::~Analysis() = default;
Analysis::Analysis(Analysis&&) noexcept = default;
Analysis& Analysis::operator=(Analysis&&) noexcept = default;

// SPAR and the criteria between the numerics' units and the caller's: SPAR scales as the
// variance factors over x to the power 2 NORDER - 1, GCV and CV as y squared over the factors.
double Analysis::spar_to_caller(double spar) const {
  const int w = exponents_.w + w_exponent_;
  return std::ldexp(spar, w - exponents_.x * (2 * norder_ - 1));
}

double Analysis::criterion_to_caller(double value) const {
  const int w = exponents_.w + w_exponent_;
  return std::ldexp(value, w - 2 * exponents_.y);
}

// A CV of the caller's in the numerics' units: the fit's own, unrounded, where it is the one fit
// returned (rounded where that one is subnormal).
double Analysis::numerics_cv(double cv) const {
  const int w = exponents_.w + w_exponent_;
  return cv == reported_cv_ ? cv_ : std::ldexp(cv, 2 * exponents_.y - w);
}

namespace {

// A SPAR of the caller's as the numerics see it: one beyond the double range there is its
// largest or smallest positive value (a fit past t = 20 is the polynomial anyway, one below the
// smallest positive SPAR the data themselves to the last bit).
double spar_from_caller(double spar, int exponent) {
  if (!(spar > 0)) return spar;
  const double s = std::ldexp(spar, exponent);
  if (std::isinf(s)) return std::numeric_limits<double>::max();
  if (s == 0) return std::numeric_limits<double>::denorm_min();
  return s;
}

// The SPAR the interval step works at: that of the fit, which past t = 20 is made at SPAR(20),
// the polynomial to the last bit; and below t = -20, where the fit is the data themselves to
// the last bit (SPAR(-20) is r 2^-488) and the state-space form's interval weights underflow, at
// SPAR(-20).
double limits_spar(double spar, int n, int norder, std::span<const double> work) {
  if (!(spar > 0)) return spar;
  const double scale = smoother::spar_scale<double>(n, norder, work);
  math::Fault fault = math::Fault::none;
  const double polynomial = smoother::spar_of_search_variable(smoother::kLineLast, scale, fault);
  const double data = smoother::spar_of_search_variable(-smoother::kLineLast, scale, fault);
  if (fault != math::Fault::none) return spar;
  return std::clamp(spar, data, polynomial);
}

// The largest magnitude a DF target keeps: far beyond any number of points, and squared still
// inside the double range.
constexpr double kLargestDfTarget = 0x1p40;

}  // namespace

int Analysis::fit(int method, Criteria& c, const math::Cancellation* cancel) {
  const int n = points_.n();
  const int spar_exponent = exponents_.x * (2 * norder_ - 1) - exponents_.w - w_exponent_;
  Criteria s = c;  // in the numerics' units (the entry values a failed fit leaves too)
  s.spar = spar_from_caller(c.spar, spar_exponent);
  s.gcv = std::ldexp(c.gcv, 2 * exponents_.y - exponents_.w - w_exponent_);
  s.cv = std::ldexp(c.cv, 2 * exponents_.y - exponents_.w - w_exponent_);
  if (method == 2) s.df = std::clamp(c.df, -kLargestDfTarget, kLargestDfTarget);
  int ier = 0;
  areas_->make_scratch();
  smoother::SmoothArea area{
      areas_->state_space, areas_->wide, areas_->deep, areas_->mark, 0, cancel};
  smoother::SMOOTH(n, 1, norder_, scaled_.x, scaled_.w, scaled_.y, numerics_fitted_, leverages_,
                   s.gcv, s.cv, s.df, s.spar, static_cast<double>(n), areas_->work, method, 0, ier,
                   area, &search_);
  const bool refused_before_fitting = ier > 0 && ier <= 7;
  if (!refused_before_fitting) {
    c.df = s.df;
    c.gcv = criterion_to_caller(s.gcv);
    c.cv = criterion_to_caller(s.cv);
    if (method != 1) c.spar = spar_to_caller(s.spar);
  }
  if (ier == 0) {
    fitted_ = numerics_fitted_;
    scale_all(fitted_, -exponents_.y);
    const bool interpolates = s.df == static_cast<double>(n);
    const auto criterion_ok = [&](double v) {
      return std::isfinite(v) || (std::isnan(v) && interpolates);
    };
    const bool spar_ok = std::isfinite(c.spar) && (c.spar > 0 || s.spar == 0);
    if (!std::isfinite(c.df) || !spar_ok || !criterion_ok(c.gcv) || !criterion_ok(c.cv) ||
        !all_finite(fitted_) || !all_finite(leverages_)) {
      ier = smoother::search_fault_code(math::Fault::beyond_range);
    }
  }
  fitted_ok_ = ier == 0;
  if (!fitted_ok_) search_ = smoother::SearchReport{};
  // The other minima the search saw, in the caller's units (the criteria of GCV and CV scale).
  for (int i = 0; i < search_.other_count; ++i) {
    smoother::ReportedMinimum& o = search_.other[sz(i)];
    o.spar = spar_to_caller(o.spar);
    if (method != 2) o.criterion = criterion_to_caller(o.criterion);
  }
  cv_ = s.cv;
  reported_cv_ = c.cv;
  // Before the derivative step, which works in the same area, takes the bands.
  fit_spar_ = s.spar;
  spar_ = fitted_ok_ ? limits_spar(s.spar, n, norder_, areas_->work) : kNotANumber;
  // In the caller's units: that of the fit, or the one it was made at beyond either end.
  spline_spar_ = !fitted_ok_ ? kNotANumber : spar_ == s.spar ? c.spar : spar_to_caller(spar_);
  if (!fitted_ok_) {
    std::fill(fitted_.begin(), fitted_.end(), kNotANumber);
    std::fill(leverages_.begin(), leverages_.end(), kNotANumber);
  }
  return ier;
}

int Analysis::derive(int order) {
  if (order == 0) {
    estimate_ = fitted_;
    return 0;
  }
  int ier = estimate_in_numerics_units(order);
  if (ier == 0 && fitted_ok_) {
    scale_all(estimate_, estimate_exponent(order));
    if (!all_finite(estimate_)) ier = kEstimateBeyondRange;
  }
  if (ier != 0 || !fitted_ok_) std::fill(estimate_.begin(), estimate_.end(), kNotANumber);
  return ier;
}

int Analysis::estimate_in_numerics_units(int order) {
  const int n = points_.n();
  int ier = 0;
  // One value at every point: its fit is that constant at any SPAR and every derivative is 0
  // exactly. The estimate's accuracy is relative to the largest estimate, which here is the
  // rounding of the fit alone, so no precision could show it; the exact answer needs none.
  if (fitted_ok_ && std::all_of(points_.y.begin(), points_.y.end(),
                                [&](double y) { return y == points_.y.front(); })) {
    std::fill(estimate_.begin(), estimate_.end(), 0.0);
    return 0;
  }
  if (gaps_below(scaled_.x, kTooClose)) {
    std::fill(estimate_.begin(), estimate_.end(), kNotANumber);
    return kEstimateBeyondPrecision;
  }
  // The estimates of the narrower type a wider one was made to check, while it is checked.
  std::vector<double> narrower;
  areas_->make_scratch();
  for (;;) {
    derivatives::FITDERIV(n, n, 1, norder_, order, scaled_.x, numerics_fitted_, scaled_.x,
                          estimate_, areas_->work, ier, areas_->wide, areas_->deep, areas_->mark);
    if (ier != 0 || !fitted_ok_) break;
    // A fit that is not a number (a failed search, which reports itself) has no accuracy to
    // keep.
    if (!std::all_of(numerics_fitted_.begin(), numerics_fitted_.end(),
                     [](double f) { return std::isfinite(f); })) {
      return 0;
    }
    // The type the step ran in is the one the fit was made in (the mark says which).
    const int made_in = areas_->mark.holds_fit;
    const bool within = accurate(order, made_in);
    if (!narrower.empty()) {
      // Where this type's estimates agree with the narrower one's, they stand.
      const double apart = largest_difference(narrower, estimate_);
      const double largest = largest_magnitude(estimate_);
      if (within && apart <= derivatives::kEstimateTolerance * 0.1 * largest) return 0;
      // Deep's own error: wide's (that difference) shrunk by the ratio of their roundings, the
      // errors of one procedure in two types growing alike.
      constexpr double kShrink =
          derivatives::kRoundingUnit<smoother::deep> / derivatives::kRoundingUnit<smoother::wide>;
      if (within && made_in == smoother::kHoldsDeepFit &&
          apart * kShrink * derivatives::kFitErrorUnits <=
              derivatives::kEstimateTolerance * largest) {
        return 0;
      }
      narrower.clear();
    } else if (within && (!close_abscissae() || made_in == smoother::kHoldsDeepFit)) {
      return 0;  // nothing wider to check deep with
    }
    // Not shown accurate: made again in the next type, which checks these estimates where they
    // met their bound (a fit at x closer than the data the bound was measured on may carry more
    // error than it counts), or takes their place where they did not.
    if (made_in == smoother::kHoldsDeepFit) {
      ier = kEstimateBeyondPrecision;
      break;
    }
    if (within) narrower = estimate_;
    if (!refit_at_least(made_in + 1)) {
      if (within) {
        estimate_ = narrower;
        return 0;
      }
      ier = kEstimateBeyondPrecision;
      break;
    }
  }
  std::fill(estimate_.begin(), estimate_.end(), kNotANumber);
  return ier;
}

// x closer than the data the estimate's bound was measured on (close pairs down to 1e-5 of the
// span): there the fit's own error, which the bound counts as measured, may be far larger.
bool Analysis::close_abscissae() const {
  return gaps_below(scaled_.x, kCloseAbscissae);
}

bool Analysis::accurate(int order, int made_in) {
  const int n = points_.n();
  double largest = 0;
  for (double e : estimate_) largest = std::max(largest, std::abs(e));
  std::vector<int>& intervals = areas_->check_intervals;
  intervals.resize(sz(n));
  const std::size_t size = derivatives::estimate_accuracy_size(n, norder_);
  const auto within = [&](auto& storage, auto type) {
    using T = decltype(type);
    storage.resize(size);
    const double sensitivity = derivatives::estimate_sensitivity<T>(
        scaled_.x, numerics_fitted_, n, norder_, order, std::span<T>(storage), intervals);
    const bool ok = derivatives::estimates_within_tolerance<T>(sensitivity, largest);
    storage = {};  // the check's storage is not kept
    return ok;
  };
  if (made_in == smoother::kHoldsDeepFit) {
    std::vector<smoother::deep> storage;
    return within(storage, smoother::deep{});
  }
  if (made_in == smoother::kHoldsWideFit) {
    std::vector<smoother::wide> storage;
    return within(storage, smoother::wide{});
  }
  std::vector<double> storage;
  return within(storage, 0.0);
}

bool Analysis::refit_at_least(int type) {
  const int n = points_.n();
  if (type == smoother::kHoldsWideFit) {
    areas_->wide.resize(derivatives::fitderiv_wide_size(n, norder_, 1));
  } else {
    areas_->deep.resize(smoother::smooth_deep_size(n, norder_, 1));
  }
  Criteria c{fit_spar_, 0, 0, 0};
  int ier = 0;
  areas_->make_scratch();
  smoother::SMOOTH(
      n, 1, norder_, scaled_.x, scaled_.w, scaled_.y, numerics_fitted_, leverages_, c.gcv, c.cv,
      c.df, c.spar, static_cast<double>(n), areas_->work, 1, 0, ier,
      smoother::SmoothArea{areas_->state_space, areas_->wide, areas_->deep, areas_->mark, type});
  // The fitted values are the widest fit's, rounded.
  fitted_ = numerics_fitted_;
  scale_all(fitted_, -exponents_.y);
  return ier == 0 && areas_->mark.holds_fit == type;
}

bool Analysis::prepare_limits(const math::Cancellation* cancel) {
  const int n = points_.n();
  areas_->release_scratch();
  if (!areas_->limits) areas_->limits.emplace(n, norder_);
  std::fill(half_widths_.begin(), half_widths_.end(), 0.0);
  if (norder_ > 2 && gaps_below(scaled_.x, kTooClose)) {
    std::fill(areas_->limits->v.begin(), areas_->limits->v.end(), kNotANumber);
    return false;
  }
  return derivatives::column_variances(scaled_.x, spar_, n, norder_, scaled_.w, areas_->limits->v,
                                       *areas_->limits, cancel) == derivatives::RowsOutcome::formed;
}

math::Fault Analysis::form_limits(double t, double cv) {
  math::Fault fault = math::Fault::none;
  derivatives::form_half_widths(areas_->limits->v, points_.n(), t, numerics_cv(cv), half_widths_,
                                fault);
  if (fault == math::Fault::none) {
    scale_all(half_widths_, estimate_exponent(norder_ - 2));
    if (!all_finite(half_widths_) && all_finite(areas_->limits->v)) {
      fault = math::Fault::beyond_range;
    }
  }
  return fault;
}

math::Fault Analysis::limits(double t, double cv, bool& formed, const math::Cancellation* cancel) {
  formed = prepare_limits(cancel);
  return form_limits(t, cv);
}

math::Fault Analysis::standard_errors(double cv, std::span<double> se) const {
  math::Fault fault = math::Fault::none;
  derivatives::form_half_widths(areas_->limits->v, points_.n(), 1.0, numerics_cv(cv), se, fault);
  if (fault == math::Fault::none) {
    const int e = estimate_exponent(norder_ - 2);
    for (double& v : se) v = std::ldexp(v, e);
    if (!all_finite(se) && all_finite(areas_->limits->v)) fault = math::Fault::beyond_range;
  }
  return fault;
}

}  // namespace flexfit::analysis
