// analysis.cpp - an analysis: the calls into the numerics, and the areas they work in.
#include "analysis/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "derivatives/conflimits.h"
#include "derivatives/estimate_accuracy.h"
#include "derivatives/fitderiv.h"
#include "smoother/extended_search.h"
#include "smoother/search_range.h"
#include "smoother/smooth.h"
#include "smoother/spar_search.h"

namespace flexfit::analysis {

namespace {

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
      : work(std::max(smoother::smooth_work_size(n, norder),
                      derivatives::fitderiv_work_size(n, norder))),
        state_space(smoother::state_space_work_size(n, 1, norder)),
        wide(smoother::needs_wide_fit(norder) ? derivatives::fitderiv_wide_size(n, norder, 1) : 0),
        deep(smoother::needs_deep_fit(norder) ? smoother::smooth_deep_size(n, norder, 1) : 0) {}

  std::vector<double> work;
  std::vector<double> state_space;
  std::vector<smoother::wide> wide;
  std::vector<smoother::deep> deep;
  smoother::WideMark mark{};
  std::vector<int> check_intervals;  // the estimate's accuracy check
  std::optional<derivatives::ConfLimitsAreas> limits;
};

Analysis::Analysis(Points points, int norder)
    : points_(std::move(points)),
      norder_(norder),
      fitted_(sz(points_.n())),
      leverages_(sz(points_.n())),
      estimate_(sz(points_.n())),
      half_widths_(sz(points_.n())),
      areas_(std::make_unique<Areas>(points_.n(), norder)) {}

Analysis::~Analysis() = default;
Analysis::Analysis(Analysis&&) noexcept = default;
Analysis& Analysis::operator=(Analysis&&) noexcept = default;

int Analysis::fit(int method, Criteria& c) {
  const int n = points_.n();
  int ier = 0;
  smoother::SMOOTH(
      n, 1, norder_, points_.x, points_.w, points_.y, fitted_, leverages_, c.gcv, c.cv, c.df,
      c.spar, static_cast<double>(n), areas_->work, method, 0, ier,
      smoother::SmoothArea{areas_->state_space, areas_->wide, areas_->deep, areas_->mark},
      &search_);
  fitted_ok_ = ier == 0;
  if (!fitted_ok_) search_ = smoother::SearchReport{};
  spar_ = fitted_ok_ ? c.spar : kNotANumber;
  spline_spar_ = spar_;
  if (fitted_ok_) {
    // The bands are still in the work area: the SPAR scale, hence the polynomial limit's SPAR.
    const double scale =
        smoother::spar_scale<double>(n, norder_, std::span<const double>(areas_->work));
    math::Fault fault = math::Fault::none;
    const double polynomial = smoother::spar_of_search_variable(smoother::kLineLast, scale, fault);
    if (fault == math::Fault::none && polynomial < spline_spar_) spline_spar_ = polynomial;
  }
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
  if (gaps_below(points_.x, kTooClose)) {
    std::fill(estimate_.begin(), estimate_.end(), kNotANumber);
    return kEstimateBeyondPrecision;
  }
  // The estimates of the narrower type a wider one was made to check, while it is checked.
  std::vector<double> narrower;
  for (;;) {
    derivatives::FITDERIV(n, n, 1, norder_, order, points_.x, fitted_, points_.x, estimate_,
                          areas_->work, ier, areas_->wide, areas_->deep, areas_->mark);
    if (ier != 0 || !fitted_ok_) break;
    // A fit that is not a number (a failed search, which reports itself) has no accuracy to
    // keep.
    if (!std::all_of(fitted_.begin(), fitted_.end(), [](double f) { return std::isfinite(f); })) {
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
  return gaps_below(points_.x, kCloseAbscissae);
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
        points_.x, fitted_, n, norder_, order, std::span<T>(storage), intervals);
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
  Criteria c{spar_, 0, 0, 0};
  int ier = 0;
  smoother::SMOOTH(
      n, 1, norder_, points_.x, points_.w, points_.y, fitted_, leverages_, c.gcv, c.cv, c.df,
      c.spar, static_cast<double>(n), areas_->work, 1, 0, ier,
      smoother::SmoothArea{areas_->state_space, areas_->wide, areas_->deep, areas_->mark, type});
  return ier == 0 && areas_->mark.holds_fit == type;
}

bool Analysis::prepare_limits() {
  const int n = points_.n();
  if (!areas_->limits) areas_->limits.emplace(n, norder_);
  std::fill(half_widths_.begin(), half_widths_.end(), 0.0);
  if (norder_ > 2 && gaps_below(points_.x, kTooClose)) {
    std::fill(areas_->limits->v.begin(), areas_->limits->v.end(), kNotANumber);
    return false;
  }
  return derivatives::column_variances(points_.x, spar_, n, norder_, points_.w, areas_->limits->v,
                                       *areas_->limits) == derivatives::RowsOutcome::formed;
}

math::Fault Analysis::form_limits(double t, double cv) {
  math::Fault fault = math::Fault::none;
  derivatives::form_half_widths(areas_->limits->v, points_.n(), t, cv, half_widths_, fault);
  return fault;
}

math::Fault Analysis::limits(double t, double cv, bool& formed) {
  if (!areas_->limits) areas_->limits.emplace(points_.n(), norder_);
  math::Fault fault = math::Fault::none;
  if (norder_ > 2 && gaps_below(points_.x, kTooClose)) {
    std::fill(half_widths_.begin(), half_widths_.end(), kNotANumber);
    formed = false;
    return fault;
  }
  formed = derivatives::CONFLIMITS(points_.x, spar_, points_.n(), norder_, cv, points_.w, t,
                                   half_widths_, *areas_->limits,
                                   fault) == derivatives::RowsOutcome::formed;
  return fault;
}

math::Fault Analysis::standard_errors(double cv, std::span<double> se) const {
  math::Fault fault = math::Fault::none;
  derivatives::form_half_widths(areas_->limits->v, points_.n(), 1.0, cv, se, fault);
  return fault;
}

}  // namespace flexfit::analysis
