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
// high derivatives near the polynomial, where the rows need extended precision.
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
  // quantile for residual_df degrees of freedom); none: no limits. They need
  // norder = derivative + 2.
  std::optional<double> t;
  // Precision weights, one per observation; empty: 1 each.
  std::span<const double> weights;
  // Asked now and then during the call, from the calling thread (before every fit of a SPAR
  // search and before every few rows of the limits, several times a second on long calls);
  // returning true stops the call, which then throws Cancelled. Empty: the call runs to its end.
  std::function<bool()> cancel;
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
  double df = 0;                  // equivalent degrees of freedom, the sum of the leverages
  double spar = 0;                // the smoothing parameter of the fit
  double gcv = 0;                 // generalized cross-validation criterion
  double cv = 0;                  // cross-validation criterion: the variance estimate of an
                                  // observation of weight 1, used by the limits
  double residual_df = 0;         // observations used - df
  int norder = 0;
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

// The library's version, such as "1.1.0".
FLEXFIT_API const char* version();

}  // namespace flexfit
