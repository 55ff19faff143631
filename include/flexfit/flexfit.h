// flexfit.h - FLEXFIT as a library: smoothing splines with derivative estimates and pointwise
// confidence limits, values in and values out.
//
//   std::vector<double> x = ..., y = ...;
//   flexfit::Options options;
//   options.derivative = 1;  // the slope
//   options.t = 2.0;         // limits at estimate -/+ 2 standard errors
//   const flexfit::Fit fit = flexfit::smooth(x, y, options);
//   // fit.x, fit.estimate, fit.lower, fit.upper, fit.df, ...
//
// It is the computation of the flexfit program, which calls the same code: for the same data
// and answers the arrays hold the numbers of the program's results file, bit for bit, and every
// result is the same bits on every machine.
//
// Input rules. x and y have the same length. Every x is finite; observations need not be in
// order. A NaN y is a missing value: that observation is left out. Weights are precision
// weights, one per observation, positive and finite (empty: 1 each): observations with equal x
// are merged into one point holding their weighted mean y, whose variance is that of an
// observation of weight 1 over the sum of their weights, as in R's smooth.spline and SciPy's
// make_smoothing_spline; each point's weight (the sum of its observations') must be more than
// about 2^-1022 times the largest weight, or its variance factor leaves the double range.
// Anything else, and options out of their ranges, throw Error of kind argument, naming the
// argument and the first offending index.
//
// Cost. The fit and the estimate take time and memory linear in the number of points n (the
// memory about 350 bytes a point at NORDER 2); there is no limit on n but memory. The limits take
// time quadratic in n (one row of the estimate's operator per point, each through the whole
// smoother): hundredths of a second at a thousand points for the curve, tens of seconds for
// high derivatives near the polynomial, where the rows need extended precision; their memory is
// linear, 0.5 KB a point for the curve and 2 to 3 KB for the first and second derivatives
// (extended precision's storage made only when a row needs it). Estimates and limits that no
// precision the library has makes to their accuracy (x a few roundings apart) throw Error of
// kind fit. With Options::estimate = Estimate::spline the estimate and its limits take time
// O(n NORDER^3) and memory O(n NORDER^2) (about NORDER^2 + 2 NORDER doubles a point), in double.
//
// Threads. The library keeps no state between calls: calls on different data may run at once
// from any number of threads.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// What the shared library exports: this header's functions and its error type, nothing else.
#define FLEXFIT_API __attribute__((visibility("default")))

namespace flexfit {

// How SPAR is chosen: given, so that the fit has a given equivalent degrees of freedom, or so
// that it minimises the generalized or the ordinary cross-validation criterion.
enum class Method { spar, df, gcv, cv };

// Which estimate of the derivative a fit reports. interpolant: the derivative of the spline of
// order NORDER that interpolates the fitted values (the program's estimate). spline: the
// derivative of the fitted smoothing spline itself (the natural spline of degree 2 NORDER - 1),
// from the two filters of the state-space form in double, smooth at every order.
enum class Estimate { interpolant, spline };

struct Options {
  // Order of the derivative estimated, 0 (the curve itself) to norder - 1.
  int derivative = 0;
  // Penalty order m, 2 to 10: the fit minimises the weighted residual sum of squares plus
  // SPAR times the integral of the squared m-th derivative over ((m - 1)!)^2; m = 2 is the
  // cubic smoothing spline. 0: derivative + 2, the program's choice.
  int norder = 0;
  Method method = Method::gcv;
  // Method::spar: the smoothing parameter, finite and >= 0. Other methods: where the search for
  // it starts when positive (as the program starts from the previous analysis), 0 for the
  // default start.
  double spar = 0;
  // Method::df: the target equivalent degrees of freedom, finite.
  double df = 0;
  // Limits at estimate -/+ t standard errors (t finite and >= 0, for example the two-sided t
  // quantile for residual_df degrees of freedom); none: no limits. The interpolant's need
  // norder = derivative + 2; the spline's are at any derivative below norder (the sampling kind,
  // with the variance estimate cv, as evaluate gives them at the points).
  std::optional<double> t;
  // Precision weights, one per observation; empty: 1 each.
  std::span<const double> weights;
  Estimate estimate = Estimate::interpolant;
  // Asked now and then during the call, from the calling thread (before every fit of a SPAR
  // search and before every few rows of the limits, several times a second on long calls);
  // returning true stops the call, which then throws Cancelled. Empty: the call runs to its end.
  std::function<bool()> cancel;
};

// How a search for SPAR ended (methods df, gcv and cv), for judging a flat or ambiguous
// criterion. The search covers the whole line from interpolation to the least-squares polynomial
// of degree norder - 1.
enum class SearchEnd {
  none,           // Method::spar: no search
  minimum,        // a local minimum of the criterion (for Method::df, DF meets the target)
  interpolation,  // the criterion is lowest at the interpolating end: the fit nearest it
                  // (DF within 1e-6 n of n) with its SPAR
  polynomial      // the criterion is lowest at the polynomial end (DF within 1e-6 norder of
                  // norder)
};

// The end's name, as the Python and R packages report it: "none", "minimum", "interpolation" or
// "polynomial".
inline const char* search_end_name(SearchEnd end) {
  switch (end) {
    case SearchEnd::minimum:
      return "minimum";
    case SearchEnd::interpolation:
      return "interpolation";
    case SearchEnd::polynomial:
      return "polynomial";
    case SearchEnd::none:
      break;
  }
  return "none";
}

// A local minimum of the criterion: the criterion is (target - DF)^2 for Method::df, GCV for
// gcv, CV for cv.
struct Minimum {
  double df = 0;
  double criterion = 0;
  double spar = 0;
};

struct Search {
  SearchEnd end = SearchEnd::none;
  // The criterion's other local minima along the line (the one returned left out), lowest
  // criterion first: several entries, or one close to the returned criterion, say that the
  // data support more than one smoothing.
  std::vector<Minimum> other_minima;
};

// One fit, at the merged points in ascending x.
struct Fit {
  std::vector<double> x;          // the distinct abscissae
  std::vector<double> y;          // the weighted mean response at each
  std::vector<double> counts;     // the number of observations merged into each
  std::vector<double> fitted;     // the fitted curve
  std::vector<double> leverages;  // the diagonal of the smoother matrix
  std::vector<double> estimate;   // the derivative asked for (the fitted curve for 0)
  std::vector<double> lower;      // estimate - t standard errors; empty without t
  std::vector<double> upper;      // estimate + t standard errors; empty without t
  std::vector<double> se;         // the standard errors of estimate; empty without t
  double df = 0;                  // equivalent degrees of freedom, the sum of the leverages
  double spar = 0;                // the smoothing parameter of the fit
  double gcv = 0;                 // generalized cross-validation criterion
  double cv = 0;                  // cross-validation criterion: the variance estimate of an
                                  // observation of weight 1, used by the limits
  double residual_df = 0;         // observations used - df
  int norder = 0;
  int derivative = 0;
  Estimate estimate_kind = Estimate::interpolant;  // which estimate `estimate` holds
  // What evaluate needs besides x, y, fitted, cv and residual_df: each point's variance factor
  // (1 over the sum of the weights merged into it) and the SPAR the spline is made at (the fit's,
  // or the polynomial limit's where the fit went past it).
  std::vector<double> variance_factors;
  double spline_spar = 0;
  Search search;  // how the search for SPAR ended
};

// What evaluate gives, and how: the fitted spline's derivative of order `derivative` (-1: the
// fit's), with limits at -/+ t standard errors when t is given (finite, >= 0) of one of two
// kinds, and the variance of an observation of weight 1, sigma^2, estimated one of two ways.
//   Band::sampling: the variance of the estimate due to the observations' noise,
//     sigma^2 sum_j a_j^2 / W_j for the estimate sum_j a_j y_j (W_j the weights of point j): the
//     meaning of the program's limits. Beyond the data's ends that of the extrapolated polynomial.
//   Band::bayesian: the posterior variance of the derivative under the prior the spline is the
//     posterior mean for (the (NORDER - 1)-fold integrated Wiener process with a flat prior on
//     the polynomials of degree below NORDER): wider than the sampling one by the bias it allows
//     for, and near nominal in average coverage. Beyond the ends it grows with the distance.
//   Variance::cv: sigma^2 = the fit's cv (the program's choice).
//   Variance::residual: sigma^2 = sum_j W_j (y_j - fitted_j)^2 / residual_df over the merged
//     points (the scatter within ties left out).
enum class Band { sampling, bayesian };
enum class Variance { cv, residual };

struct EvaluateOptions {
  int derivative = -1;  // 0 to norder - 1; -1: the fit's derivative
  std::optional<double> t;
  Band band = Band::sampling;
  Variance variance = Variance::cv;
};

struct Evaluation {
  std::vector<double> x;         // the points asked for, in their order
  std::vector<double> estimate;  // the spline's derivative at each
  std::vector<double> se;        // its standard error; empty without t
  std::vector<double> lower;     // estimate - t se; empty without t
  std::vector<double> upper;     // estimate + t se; empty without t
  int derivative = 0;
};

// What smooth throws: kind argument for input that breaks the rules above; kind fit for a fit
// the smoother refuses (the program's message: "Nobs < 2*NORDER + 1" for too few distinct x,
// "Singularity error in solving equations"), a derivative estimate that fails, or a SPAR
// search or limit that meets a domain failure of a mathematical function (data so widely or
// narrowly spaced that the numbers leave the double range; the message names the program's
// report code, such as KO-02). Data of any scale are fitted (the numerics work on x, y and the
// weights rescaled by powers of two, which changes no bit of the results); a fit whose DF, SPAR,
// GCV, CV, fitted values, estimates or limits do not fit the double range in the caller's units
// (SPAR grows as the range of x to the power 2 NORDER - 1) is refused with kind fit and KO-02,
// as are limits where CV is not a number (at interpolation, where it is 0/0). No NaN or
// infinity is ever returned as a result, but GCV and CV at interpolation.
class FLEXFIT_API Error : public std::runtime_error {
 public:
  enum class Kind { argument, fit };
  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// What smooth throws when options.cancel asked it to stop: nothing of the call is left behind.
// Not an Error: nothing was wrong with the data.
class FLEXFIT_API Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "flexfit::smooth was cancelled"; }
};

// The smoothing spline of y on x with the options: see the top of this header.
FLEXFIT_API Fit smooth(std::span<const double> x, std::span<const double> y,
                       const Options& options = {});

// The fitted spline of `fit` (any estimate kind; a fit at SPAR 0 has none: Error of kind fit)
// and its derivatives at the points `at`: any finite values in any order, equal ones allowed.
// At a data point with derivative 0 the estimate is fit.fitted there, bit for bit; with
// fit.estimate_kind == Estimate::spline, evaluate(fit, fit.x, {fit.derivative, t}) gives the
// fit's own estimate, lower, upper and se bit for bit. Between data points the spline is the
// polynomial of degree 2 norder - 1 fixed by the derivatives 0..norder-1 at its two neighbours;
// beyond the ends the polynomial of degree norder - 1. Cost, for n points and M = at.size(), in
// double throughout (no extended precision): the two filters over the data, O(n norder^3), then
// O(norder^2) a point between the data's ends and O(norder^3) one beyond them (with ten points
// to an interval, 0.07 microseconds a point at NORDER 2, 0.2 at 4, 1.3 at 10, the filters
// included); memory O(n norder^2 + M). Accuracy (measured against an evaluation of the same
// spline at 1000 bits, SPAR from interpolation to the polynomial, gaps down to 1e-8): every
// derivative within 1e-12 of its largest magnitude over the points at NORDER 2 to 6; at NORDER 10
// within 1e-10 up to t = 6 (the search variable), and near the polynomial (t 12 to 20) the
// highest derivatives (there 1e-7 of the curve's size) within 4e-9 of their largest; standard
// errors within 2e-9 relative.
// Error of kind argument for a bad option or point (naming it and the first offending index)
// or a fit without the values evaluate needs; of kind fit for a result that is not finite (data
// beyond double's range) or a residual variance with residual_df <= 0.
FLEXFIT_API Evaluation evaluate(const Fit& fit, std::span<const double> at,
                                const EvaluateOptions& options = {});

// The library's version, such as "1.1.0".
FLEXFIT_API const char* version();

}  // namespace flexfit
