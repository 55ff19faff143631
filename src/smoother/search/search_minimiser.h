// search_minimiser.h - Brent's minimiser of the SPAR search, on any interval, for any trial.
#pragma once

#include <cmath>

#include "math/domain_functions.h"

namespace flexfit::smoother {

inline constexpr double kGolden = 0.38199999928474432;  // 0.382 in single precision

// What one trial of the minimiser reports: whether its fit was made, and its criterion
// (already rounded to double; a NaN criterion is allowed).
struct TrialResult {
  bool fitted;
  double criterion;
};

// Where the minimiser stopped. last: the point of the last trial fitted, whose fit the caller's
// outputs hold; best: the lowest point it kept (x of the steps below). failed: a trial's fit
// failed at failed_at, which ended the minimiser at once (last is then the last trial that was
// fitted, or the start when none was).
struct MinimiserEnd {
  double last;
  double last_criterion;
  double best;
  double best_criterion;
  int trials;
  bool failed;
  double failed_at;
};

// Brent's one-dimensional minimisation without derivatives (golden-section steps combined with
// parabolic interpolation), with the constants, tests and ending of the SPAR search: on [a, b]
// from the start t0 (not clamped to [a, b]), tolerance tol, trial(t) fitting at t. When
// start_criterion is given (start_known), the start has been fitted already with that
// criterion and is not fitted again; the caller's outputs must then hold its fit.
//
// The steps, x being the best point so far (criterion fx), w the second best, v the previous w,
// d the last step and e the one before it:
//   1. xm = (a + b) / 2, tol1 = sqrt(eps) |x| + tol / 3, tol2 = 2 tol1 (eps = 2^-53, found by
//      halving); stop when |x - xm| <= tol2 - (b - a) / 2.
//   2. When |e| > tol1, a parabola through x, w, v; refused when its step is not below half
//      the step before last or leaves (a, b); a parabolic point closer than tol2 to an end
//      steps tol1 towards xm instead.
//   3. Otherwise a golden-section step into the larger part: e = a - x or b - x, d = c e.
//   4. The trial u = x + d, at least tol1 away from x.
//   5. fu <= fx (or fu NaN): u becomes x, the old x w, the old w v; the interval shrinks to the
//      side of u. fu > fx: u bounds the interval and may become w or v.
// There is no limit on the number of trials; the loop ends at step 1 or at a failed fit.
template <class Trial>
MinimiserEnd brent_minimise(double a, double b, double t0, double tol, Trial&& trial,
                            bool start_known = false, double start_criterion = 0) {
  double eps = 1;
  do {
    eps = eps / 2;
  } while (1.0 + eps > 1.0);
  math::Fault fault = math::Fault::none;
  const double sqrt_eps = math::checked_sqrt(eps, fault);  // eps > 0: never fails
  const double c = kGolden;

  MinimiserEnd end{t0, start_criterion, t0, start_criterion, 0, false, 0};
  double xb = t0;
  double wb = xb;
  double vb = xb;
  double d = 0;
  double e = 0;

  double fx = start_criterion;
  if (!start_known) {
    const TrialResult first = trial(xb);
    ++end.trials;
    if (!first.fitted) {
      end.failed = true;
      end.failed_at = xb;
      return end;
    }
    fx = first.criterion;
  }
  end.last_criterion = end.best_criterion = fx;
  double fv = fx;
  double fw = fx;

  for (;;) {
    const double xm = 0.5 * (a + b);
    const double tol1 = sqrt_eps * std::abs(xb) + tol / 3;
    const double tol2 = 2 * tol1;
    if (std::abs(xb - xm) <= tol2 - 0.5 * (b - a)) break;

    bool golden = true;
    if (std::abs(e) > tol1) {
      double r1 = (xb - wb) * (fx - fv);
      double q = (xb - vb) * (fx - fw);
      double pn = (xb - vb) * q - (xb - wb) * r1;
      q = 2 * (q - r1);
      if (q > 0) pn = -pn;
      q = std::abs(q);
      r1 = e;
      e = d;
      const bool refused =
          std::abs(pn) >= std::abs(0.5 * q * r1) || pn <= q * (a - xb) || pn >= q * (b - xb);
      if (!refused) {
        d = pn / q;
        const double u = xb + d;
        if (u - a < tol2 || b - u < tol2) d = xm - xb >= 0 ? tol1 : -tol1;
        golden = false;
      }
    }
    if (golden) {
      e = xb >= xm ? a - xb : b - xb;
      d = c * e;
    }
    const double u = std::abs(d) >= tol1 ? xb + d : (d >= 0 ? xb + tol1 : xb - tol1);

    const TrialResult tried = trial(u);
    ++end.trials;
    if (!tried.fitted) {
      end.failed = true;
      end.failed_at = u;
      break;
    }
    const double fu = tried.criterion;
    end.last = u;
    end.last_criterion = fu;

    // A criterion that is not a number takes the first branch: the interval still shrinks.
    if (!(fu > fx)) {
      if (u >= xb) {
        a = xb;
      } else {
        b = xb;
      }
      vb = wb;
      fv = fw;
      wb = xb;
      fw = fx;
      xb = u;
      fx = fu;
    } else {
      if (u < xb) {
        a = u;
      } else {
        b = u;
      }
      if (fu <= fw || wb == xb) {
        vb = wb;
        fv = fw;
        wb = u;
        fw = fu;
      } else if (fu <= fv || vb == xb || vb == wb) {
        vb = u;
        fv = fu;
      }
    }
  }
  end.best = xb;
  end.best_criterion = fx;
  return end;
}

}  // namespace flexfit::smoother
