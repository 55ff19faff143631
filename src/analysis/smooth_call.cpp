// smooth_call.cpp - flexfit::smooth: the input rules, then one analysis, then its values.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/call_errors.h"
#include "analysis/smoother_messages.h"
#include "analysis/spline_estimate.h"
#include "flexfit/flexfit.h"
#include "math/cancellation.h"
#include "math/domain_functions.h"
#include "numeric/order_limits.h"
#include "smoother/search/search_fault.h"

namespace flexfit {

namespace {

// Turns raw observations into a Fit. The options and inputs are checked first; then points_of
// drops missing responses, rescales the weights and merges ties, and an Analysis takes over the
// resulting points. The calls on it must keep their order: fit, then derive for the interpolant
// estimate, then limits, which need the cv that fit leaves in the criteria. result_of copies the
// outcome into a Fit, and for Estimate::spline it runs evaluate on that same Fit.
constexpr int kMaxNorder = smoother::kMaxNorder;

using analysis::fail;
using analysis::refuse;
using analysis::shown;

std::string fault_text(math::Fault fault) {
  return std::string(math::describe(fault)) + " (" + std::string(math::report_code(fault)) + ")";
}

// Derivative 1 with norder 0 gives 3. The sum is bounded only once check_options has passed the
// derivative.
int norder_of(const Options& o) {
  return o.norder == 0 ? o.derivative + 2 : o.norder;
}

void check_options(const Options& o) {
  if (o.norder != 0 && (o.norder < 2 || o.norder > kMaxNorder)) {
    refuse("norder must be 0 (derivative + 2) or 2 to " + std::to_string(kMaxNorder) + ", not " +
           std::to_string(o.norder));
  }
  // With norder 0 the bound keeps derivative + 2 within kMaxNorder; with an explicit norder of 4
  // the highest derivative is 3.
  const int highest = o.norder == 0 ? kMaxNorder - 2 : o.norder - 1;
  if (o.derivative < 0 || o.derivative > highest) {
    refuse("derivative must be 0 to " + std::to_string(highest) +
           (o.norder == 0 ? "" : " (norder - 1)") + ", not " + std::to_string(o.derivative));
  }
  if (!std::isfinite(o.spar) || o.spar < 0) {
    refuse("spar must be finite and not negative, not " + shown(o.spar));
  }
  if (!std::isfinite(o.df)) refuse("df must be finite, not " + shown(o.df));
  if (o.estimate != Estimate::interpolant && o.estimate != Estimate::spline) {
    refuse("estimate is neither interpolant nor spline");
  }
  if (o.t) {
    if (!std::isfinite(*o.t) || *o.t < 0) {
      refuse("t must be finite and not negative, not " + shown(*o.t));
    }
    // Only the interpolant's limits carry this restriction: norder 4 with derivative 2 passes,
    // with derivative 1 it is refused. The spline's limits come from evaluate, which takes
    // derivatives up to norder - 1.
    if (o.estimate == Estimate::interpolant && norder_of(o) != o.derivative + 2) {
      refuse("t: the limits are formed for norder = derivative + 2 only, not norder " +
             std::to_string(norder_of(o)) + " with derivative " + std::to_string(o.derivative));
    }
  }
}

void check_inputs(std::span<const double> x, std::span<const double> y, const Options& o) {
  if (x.size() != y.size()) {
    refuse("x and y differ in length: x has " + std::to_string(x.size()) + " values, y " +
           std::to_string(y.size()));
  }
  // The number of points is held as an int from merge_observations on, so a larger size could not
  // be represented.
  if (x.size() > static_cast<std::size_t>(INT_MAX)) {
    refuse("x has " + std::to_string(x.size()) + " values, more than " + std::to_string(INT_MAX));
  }
  if (!o.weights.empty() && o.weights.size() != x.size()) {
    refuse("weights has " + std::to_string(o.weights.size()) +
           " values, not one per observation (" + std::to_string(x.size()) + ")");
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i])) refuse("x[" + std::to_string(i) + "] is not finite: " + shown(x[i]));
  }
  for (std::size_t i = 0; i < y.size(); ++i) {
    // NaN passes on purpose, since points_of later drops those observations; only infinities are
    // refused.
    if (std::isinf(y[i])) {
      refuse("y[" + std::to_string(i) + "] is infinite (a missing value is NaN): " + shown(y[i]));
    }
  }
  for (std::size_t i = 0; i < o.weights.size(); ++i) {
    const double w = o.weights[i];
    // The negated comparison also catches NaN. Weights are checked even where y is missing,
    // because points_of takes the largest over all of them.
    if (!(w > 0) || std::isinf(w)) {
      refuse("weights[" + std::to_string(i) + "] is not positive and finite: " + shown(w));
    }
  }
}

// The observations whose y is not missing, in their order, merged. The weights are first scaled
// by the power of four that puts the largest in [1, 4), so that no sum of them overflows and
// the variance factors stay in range (w_exponent: the factors' scale over the caller's); the
// merged means and the fit do not change a bit by it.
analysis::Points points_of(std::span<const double> x, std::span<const double> y,
                           std::span<const double> weights, int& w_exponent) {
  std::vector<double> ux, uy, uw;
  double largest = 0;
  for (double w : weights) largest = std::max(largest, w);
  int e = 0;
  std::frexp(largest, &e);
  // frexp leaves largest = f * 2^e with f in [0.5, 1), so a shift by 1 - e lands in [1, 2); when
  // that is odd, one more doubling makes it even and lands in [2, 4). For largest = 10, e is 4 and
  // 1 - e is -3, so k = -2 and 10 becomes 2.5.
  const int k = (1 - e) % 2 == 0 ? 1 - e : 2 - e;
  // Variance factors are reciprocals of weight sums, so they scale the opposite way: k = -2 makes
  // them 4 times the caller's, an exponent of 2. Without weights nothing is scaled, whatever k
  // came out as.
  w_exponent = weights.empty() ? 0 : -k;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(y[i])) continue;
    ux.push_back(x[i]);
    uy.push_back(y[i]);
    if (!weights.empty()) uw.push_back(std::ldexp(weights[i], k));
  }
  analysis::Points p = analysis::merge_observations(std::move(ux), std::move(uy), uw);
  // A weight far below the largest can become so small when scaled that its reciprocal overflows
  // to infinity, which is caught here before the fit uses it.
  for (std::size_t i = 0; i < p.w.size(); ++i) {
    if (std::isinf(p.w[i])) {
      refuse("weights: the weight at x = " + shown(p.x[i]) + " is too small beside the largest, " +
             shown(largest) + ": its variance factor leaves the double range");
    }
  }
  return p;
}

// The caller's cancel as the numerics ask it.
bool cancel_requested(void* context) {
  return (*static_cast<const std::function<bool()>*>(context))();
}

// These numbers are the method codes that Analysis::fit takes; smooth also compares against 1 and
// 2, so they must stay in step.
int method_number(Method m) {
  switch (m) {
    case Method::spar:
      return 1;
    case Method::df:
      return 2;
    case Method::gcv:
      return 3;
    case Method::cv:
      return 4;
  }
  refuse("method is none of spar, df, gcv, cv");
}

SearchEnd end_of(smoother::LineEnd e) {
  switch (e) {
    case smoother::LineEnd::none:
      return SearchEnd::none;
    case smoother::LineEnd::minimum:
      return SearchEnd::minimum;
    case smoother::LineEnd::interpolation:
      return SearchEnd::interpolation;
    case smoother::LineEnd::polynomial:
      return SearchEnd::polynomial;
  }
  return SearchEnd::none;
}

Search search_of(const smoother::SearchReport& r) {
  Search s;
  s.end = end_of(r.end);
  // Only the first other_count entries of the report's array are read.
  for (int i = 0; i < r.other_count; ++i) {
    const smoother::ReportedMinimum& m = r.other[static_cast<std::size_t>(i)];
    s.other_minima.push_back(Minimum{m.df, m.criterion, m.spar});
  }
  return s;
}

std::vector<double> copy_of(std::span<const double> v) {
  return std::vector<double>(v.begin(), v.end());
}

// The values of an analysis that succeeded, in the caller's units.
Fit result_of(const analysis::Analysis& a, const analysis::Criteria& c, const Options& options) {
  const bool interpolant = options.estimate == Estimate::interpolant;
  Fit f = analysis::fit_of(a, c, options.derivative, options.estimate);
  f.search = search_of(a.search_report());
  if (interpolant) {
    f.estimate = copy_of(a.estimate());
    if (options.t) {
      const std::span<const double> hw = a.half_widths();
      f.lower.resize(f.estimate.size());
      f.upper.resize(f.estimate.size());
      for (std::size_t i = 0; i < f.estimate.size(); ++i) {
        f.lower[i] = f.estimate[i] - hw[i];
        f.upper[i] = f.estimate[i] + hw[i];
        // A finite estimate and a finite half-width can still overflow when combined, as 1.7e308 +
        // 1e308 does, so the sums are tested too.
        if (!std::isfinite(f.lower[i]) || !std::isfinite(f.upper[i])) {
          fail("the limits leave the range of doubles: " + fault_text(math::Fault::beyond_range));
        }
      }
      f.se.resize(f.estimate.size());
      // Standard errors are asked for directly, not recovered as half-width over t, which would be
      // 0/0 at t = 0.
      const math::Fault fault = a.standard_errors(c.cv, f.se);
      if (fault != math::Fault::none) fail("the limits met a domain failure: " + fault_text(fault));
    }
  } else {
    // The spline's own derivative at the points, its limits of the sampling kind with cv.
    EvaluateOptions e;
    e.t = options.t;
    // evaluate reads the fields fit_of has just filled, so this must follow it. f.x is already
    // ascending, so no reordering takes place, and without t the three limit vectors come back
    // empty.
    Evaluation at_points = evaluate(f, f.x, e);
    f.estimate = std::move(at_points.estimate);
    f.se = std::move(at_points.se);
    f.lower = std::move(at_points.lower);
    f.upper = std::move(at_points.upper);
  }
  return f;
}

}  // namespace

Fit smooth(std::span<const double> x, std::span<const double> y, const Options& options) {
  check_options(options);
  check_inputs(x, y, options);
  const int norder = norder_of(options);
  const int method = method_number(options.method);
  int w_exponent = 0;
  analysis::Points points = points_of(x, y, options.weights, w_exponent);
  analysis::Analysis a(std::move(points), norder, w_exponent);
  // Read from the analysis because points has been moved from. This counts distinct x after
  // merging, not observations.
  const int n = a.points().n();
  // An empty std::function would throw if called, so it gets a null callback instead. The context
  // is the address of options.cancel, which must outlive the analysis calls; the const_cast only
  // fits it to void*, and cancel_requested restores the const.
  const math::Cancellation cancellation{options.cancel ? cancel_requested : nullptr,
                                        const_cast<std::function<bool()>*>(&options.cancel)};

  try {
    // As the program asks: the target DF for method 2; for a search a positive SPAR is its start.
    analysis::Criteria c;
    c.spar = options.spar;
    c.df = method == 2 ? options.df : n - 2.0;
    // c goes in as the request and comes back as the result: its cv and spar are read below as the
    // fit's own.
    const int ier = a.fit(method, c, &cancellation);
    // Domain failures are sorted out first because smoother_message has no text for their codes.
    if (const math::Fault fault = smoother::search_fault_of(ier); fault != math::Fault::none) {
      fail(std::string(method == 1 ? "the fit" : "the SPAR search") +
           " met a domain failure: " + fault_text(fault));
    }
    if (ier != 0) {
      fail(std::string(analysis::smoother_message(ier).value_or("the smoother refused the fit")) +
           " (" + std::to_string(n) + " distinct x, NORDER " + std::to_string(norder) + ")");
    }
    const bool interpolant = options.estimate == Estimate::interpolant;
    const int derive_ier = interpolant ? a.derive(options.derivative) : 0;
    if (derive_ier == analysis::kEstimateBeyondRange) {
      fail("the derivative estimates leave the range of doubles: " +
           fault_text(math::Fault::beyond_range));
    }
    if (derive_ier != 0) {
      fail(derive_ier == analysis::Analysis::kEstimateBeyondPrecision
               ? "the derivative estimate cannot be made to its accuracy: the interpolation of the "
                 "fit at these x is beyond every precision the estimate has"
               : "the derivative estimate failed: a zero pivot in the interpolation system");
    }
    if (interpolant && options.t) {
      // Tested before limits is called, since the half-widths would be scaled by an undefined
      // variance. The spline path meets the same case in evaluate's own check of cv.
      if (std::isnan(c.cv)) {
        fail(
            "the limits need the variance estimate CV, which this fit leaves undefined (0/0: "
            "it interpolates the data)");
      }
      bool formed = false;
      // There are two separate outcomes to test: a fault is a domain failure, while formed left
      // false means the operator could not be had to the needed accuracy.
      const math::Fault fault = a.limits(*options.t, c.cv, formed, &cancellation);
      if (fault != math::Fault::none) fail("the limits met a domain failure: " + fault_text(fault));
      if (!formed) {
        fail(
            "the limits cannot be formed to their accuracy: a row of the estimate's operator is "
            "beyond every precision the interval step has, or the operator cannot be made at "
            "this SPAR");
      }
      for (double h : a.half_widths()) {
        if (!std::isfinite(h)) fail("the limits could not be formed at SPAR " + shown(c.spar));
      }
    }
    return result_of(a, c, options);
  } catch (const math::Cancelled&) {
    // Callers see the library's own exception type, not the internal one of the numerics.
    throw Cancelled();
  }
}

const char* version() {
  return FLEXFIT_VERSION;
}

}  // namespace flexfit
