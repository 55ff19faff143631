// precision_rule.cpp - which SMOOTH calls double can serve, and which the wide path must take.
#include "smoother/precision_rule.h"

namespace flexfit::smoother {

// Measured with tests/reference/survey.cpp: fits at fixed SPAR in double, in wide and at 214
// bits on random data sets as users bring them (tests/reference/realistic_data.h: uneven X with
// close pairs and merged ties, noise, n = 100, 300 and 1000), NORDER 2 to 10, the search
// variable t from -0.5 to 3. Against the 214-bit fit:
// - The fitted values lose accuracy as 2^(24t - 61) or so: 1e-12 at t = 0.75, 1e-10 at t = 1,
//   1e-4 at t = 2, all of it (or a pivot <= 0) from t = 2.5 on, at every NORDER.
// - The leverages lose more: a small leverage is 1 minus nearly 1, so its relative error is
//   that of the fit over the leverage: 1e-11 at t = 0.5, 1e-9 at t = 0.75.
// - CV loses its accuracy near interpolation, where 1 - leverage is a sum of large terms that
//   cancel: at t <= 0.5 its relative error reaches 1e-9 at NORDER 2, 1e-5 at 3, 1e-2 at 5 and
//   100 % from 6 on; double CV is wrong by more than 1e-10 somewhere in [0, 3] at every NORDER.
// - So no range of t keeps every result within 1e-11 (a tenth of the bound) on every data set:
//   at NORDER 2 the best, t = 0.5, still failed on 1 set in 100 (CV 1.7e-11, leverages
//   8.5e-12); at NORDER 3 and above no t passed on more than two thirds of the sets.
// The same fits in wide met every bound on every data set, with a factor 5 or more to spare.
// The one fit that double makes exactly is SPAR = 0 (the data themselves, every leverage 1,
// GCV and CV 0/0), the same bits in any precision; every other call goes wide, searches
// included, since their trials range over t.
bool double_serves(int method, double spar) {
  return method == 1 && spar == 0;
}

}  // namespace flexfit::smoother
