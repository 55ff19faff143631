// FINDINTERVAL: knot interval search with a starting index remembered between calls.
#pragma once

#include <span>

namespace flexfit::derivatives {

// FINDINTERVAL: for a nondecreasing t[0..lxt), sets (0-based indices)
//   x <  t[0]                : left = 0, mflag = -1;
//   t[0] <= x < t[lxt-1]     : left = the i with t[i] <= x < t[i+1], mflag = 0;
//   x == t[lxt-1]            : left = the largest i < lxt-1 with t[i] < t[lxt-1] (0 if none),
//                              mflag = 0;
//   x >  t[lxt-1]            : left as for x == t[lxt-1], mflag = 1.
// lxt < 1 gives left = 0, mflag = -1 without reading t. The search starts from an index
// remembered from the previous call (one for the process); it affects speed only, never the
// result.
void FINDINTERVAL(std::span<const double> t, int lxt, double x, int& left, int& mflag);

}  // namespace flexfit::derivatives
