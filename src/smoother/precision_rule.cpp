// precision_rule.cpp - which SMOOTH calls double can serve, and which the wide path must take.
#include "smoother/precision_rule.h"

namespace flexfit::smoother {

// What the rule rests on: tests/reference/survey.cpp on 1000 random data sets as users bring
// them (tests/reference/realistic_data.h, seeds 1-600 with 100 observations, 1001-1300 with
// 300, 2001-2100 with 1000: uneven X with close pairs and merged ties, noise), NORDER 2 to 10,
// fixed SPAR at t = -0.5, 0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 3; 90000 fits, each made in
// double, in wide and at 214 bits. Against the 214-bit fit, in double:
// - the fitted values lose accuracy as about 2^(24t - 61): up to 1e-11 at t = 0.75, 1.4e-9 at
//   t = 1, 1e-3 at t = 2; at NORDER 3 to 10, 452 to 1748 of each order's 9000 fits on [0, 3]
//   met a pivot <= 0;
// - a small leverage is 1 minus nearly 1, so its relative error is the fit's over the leverage:
//   up to 1e-10 already at t = 0.5, 9e-9 at 0.75;
// - CV loses all its accuracy near interpolation, where 1 - leverage is a sum of large terms
//   that cancel: at t = 0 its relative error reaches 1e-5 at NORDER 2, 4e-3 at 3, and 100 %
//   from 6 on.
// So no range of t keeps double within a tenth of every bound on every set: at NORDER 2 the
// best, t = 0.5, met it on 986 sets of 1000; at NORDER 3 and above under a third of the calls
// at any t did. The same fits in wide met no pivot <= 0 on [-0.5, 3] and every bound on every
// set: worst relative errors 1.5e-13 for the fitted values, 2.3e-11 for the leverages, 1e-14
// for DF, 1.4e-11 for GCV, 3.3e-11 for CV, 1.7e-11 of the largest estimate for the
// derivatives.
// The one fit that double makes exactly is SPAR = 0 (the data themselves, every leverage 1,
// GCV and CV 0/0), the same bits in any precision; every other call goes wide, searches
// included, since their trials range over t.
bool double_serves(int method, double spar) {
  return method == 1 && spar == 0;
}

}  // namespace flexfit::smoother
