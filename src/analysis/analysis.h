// analysis.h - one analysis of merged points: the fit, the estimate and the limits, each in
// work areas of its own. The program, the library and the Python module all come through here.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "analysis/points.h"
#include "math/cancellation.h"
#include "math/domain_functions.h"
#include "smoother/search/search_fault.h"
#include "smoother/search/search_report.h"

namespace flexfit::analysis {

// The code derive returns for estimates beyond the double range once scaled back: that of
// SMOOTH for the same domain failure.
inline constexpr int kEstimateBeyondRange = smoother::search_fault_code(math::Fault::beyond_range);

// What SMOOTH takes and gives back besides the arrays: in, df is the target of method 2 and
// spar the SPAR of method 1 or, when positive, where a search starts; out, the returned fit's.
// A fit refused before fitting leaves all four as they were.
struct Criteria {
  double spar = 0;
  double df = 0;
  double gcv = 0;
  double cv = 0;
};

// An analysis owns its points and everything the numerics work in (work areas sized from n,
// and the unrounded fit that the derivative step continues from), so that nothing ties one
// analysis to another and analyses of different data may run at once on different threads.
//
// The numerics see the points rescaled by powers of two (x so that its range lies in [1, 2), y
// so that its largest magnitude does, the variance factors by a power of four so that the
// largest lies in [1, 4)), and every result is scaled back. The fit is invariant under such
// scaling bit for bit wherever nothing under- or overflows, so the results are those of the
// points as given; and data of any scale the double range holds are fitted as well as data near
// 1. A result that does not fit the double range once scaled back (SPAR grows as the range of x
// to the power 2 NORDER - 1) is a failure, never a number.
class Analysis {
 public:
  // Points to be fitted with penalty order norder (the derivative step interpolates with a
  // spline of that order too). Allocates the work areas of the fit and the estimate.
  // w_exponent: the points' variance factors are those of the caller's units times
  // 2^w_exponent (an even number; the library's weights are rescaled before they are merged),
  // which SPAR, GCV and CV are reported in.
  Analysis(Points points, int norder, int w_exponent = 0);
  ~Analysis();
  Analysis(Analysis&&) noexcept;
  Analysis& operator=(Analysis&&) noexcept;

  const Points& points() const { return points_; }
  int norder() const { return norder_; }
  int w_exponent() const { return w_exponent_; }

  // SMOOTH on the points, method 1 (fixed SPAR), 2 (fixed DF), 3 (GCV) or 4 (CV), the largest
  // DF allowed being n. Returns SMOOTH's code (smoother/smooth.h); after any code but 0 the
  // fitted values and leverages are NaN, describing no fit. A fit whose DF, SPAR, GCV or CV is
  // not a finite number once scaled back (GCV and CV may be NaN at interpolation only, where
  // they are 0/0), or whose fitted values are not, gives
  // smoother::search_fault_code(math::Fault::beyond_range). A target DF beyond +-2^40 (no fit
  // has that many, and its square would leave the double range) is searched as +-2^40: the
  // fit nearest it.
  // cancel, when given, is asked before every fit of a search (math/cancellation.h).
  int fit(int method, Criteria& criteria, const math::Cancellation* cancel = nullptr);
  std::span<const double> fitted() const { return fitted_; }
  // How the last fit's search ended (LineEnd::none after method 1 or a refused fit).
  const smoother::SearchReport& search_report() const { return search_; }
  std::span<const double> leverages() const { return leverages_; }

  // The estimate of derivative `order` at every point: the fitted values themselves for 0,
  // else FITDERIV of them (the interpolating spline of order norder, continued in wide or deep
  // after a fit made in that type too).
  // Where a bound from the interpolation's conditioning on these data shows the estimates made
  // in the fit's type may be off by more than 1e-3 of their largest magnitude, the fit is made
  // again in the next wider type (wide, then deep) and the step with it; where even deep does
  // not meet the bound, the code is kEstimateBeyondPrecision. The fitted values are then those of
  // the widest fit made, rounded.
  // Returns FITDERIV's code (0 for order 0) or that one, or kEstimateBeyondRange for estimates
  // that leave the double range once scaled back; after a code but 0, or after a refused fit,
  // the estimates are NaN.
  static constexpr int kEstimateBeyondPrecision = 100;
  int derive(int order);
  std::span<const double> estimate() const { return estimate_; }

  // The interval step of the last fit (at its own SPAR; NaN after a refused fit), whose estimate
  // is the derivative of order norder - 2 (the curve for NORDER 2), in two halves for the
  // dialogue, which asks for t between them: the variance of every estimate, then the
  // half-widths for t and the variance estimate cv (form_limits after prepare_limits only). Or
  // both at once. The variances cost time quadratic in n (one row of the estimates' operator
  // per point); the work areas are made when first asked for. A fault of the half-widths (an
  // infinite variance) stops them at its point. cv is in the caller's units (as fit returned
  // it). A SPAR past t = 20, where the fit is the polynomial to the last bit and is made at
  // SPAR(20), has its limits made there too. Half-widths beyond the double range once scaled
  // back are a beyond_range fault.
  // prepare_limits and limits say whether every variance was formed within its bound: false
  // when a row is beyond every precision the step has (or the operators cannot be formed), the
  // half-widths then NaN.
  // cancel, when given, is asked before every block of rows.
  bool prepare_limits(const math::Cancellation* cancel = nullptr);
  math::Fault form_limits(double t, double cv);
  math::Fault limits(double t, double cv, bool& formed, const math::Cancellation* cancel = nullptr);
  std::span<const double> half_widths() const { return half_widths_; }
  // The standard errors of the estimates after limits (or prepare_limits): v^0.5 * cv^0.5, the
  // half-widths of t = 1, into se (n values); a fault as form_limits.
  math::Fault standard_errors(double cv, std::span<double> se) const;

  // The SPAR the fitted spline itself is made at (spline_states.h): the last fit's, or SPAR(20)
  // where that one went past it, since the fit is then that polynomial limit. NaN after a refused
  // fit.
  double spline_spar() const { return spline_spar_; }

 private:
  struct Areas;  // the numerics' work areas, known to analysis.cpp alone

  // Powers of two: the numerics' values are the points' times 2^e.
  struct Exponents {
    int x = 0, y = 0, w = 0;
  };

  double spar_to_caller(double spar) const;
  double criterion_to_caller(double value) const;
  double numerics_cv(double cv) const;
  int estimate_exponent(int order) const { return order * exponents_.x - exponents_.y; }

  // Whether the estimates just made in the type made_in (0 double, or the mark's wide or deep)
  // meet the bound; the fit made again in at least `type`, and whether it was.
  int estimate_in_numerics_units(int order);  // derive's work, the estimates left unscaled
  bool accurate(int order, int made_in);
  bool refit_at_least(int type);
  bool close_abscissae() const;

  Points points_;
  Exponents exponents_;  // set while scaled_ is made
  Points scaled_;        // the points the numerics see
  int w_exponent_;       // the points' variance factors over the caller's, as a power of two
  int norder_;
  bool fitted_ok_ = false;  // the last fit succeeded
  double fit_spar_ = 0;     // its SPAR in the numerics' units
  double spar_ = 0;  // the SPAR of its limits in the numerics' units (NaN after a refused fit)
  double cv_ = 0;    // its CV in the numerics' units
  double reported_cv_ = 0;           // and as fit returned it
  double spline_spar_ = 0;           // the SPAR of its spline in the caller's units
  smoother::SearchReport search_{};  // its other minima in the caller's units
  std::vector<double> fitted_;
  std::vector<double> numerics_fitted_;  // in the numerics' units
  std::vector<double> leverages_;
  std::vector<double> estimate_;
  std::vector<double> half_widths_;
  std::unique_ptr<Areas> areas_;
};

}  // namespace flexfit::analysis
