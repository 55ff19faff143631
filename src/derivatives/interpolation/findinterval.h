// findinterval.h - FINDINTERVAL: knot interval search from a starting index the caller keeps.
#pragma once

#include <span>

namespace flexfit::derivatives {

namespace findinterval_steps {

// The steps are written with 1-based knot indices; knot(i) is knot i.
template <class T>
struct Knots {
  std::span<const T> t;
  const T& operator()(int i) const { return t[static_cast<std::size_t>(i - 1)]; }
};

// Step 5: bisection, with knot(ilo) <= x < knot(ihi). Returns the 1-based left.
template <class T>
int bisect(const Knots<T>& knot, const T& x, int& ilo, int ihi) {
  for (;;) {
    const int middle = (ilo + ihi) / 2;
    if (middle == ilo) return ilo;
    if (x < knot(middle)) {
      ihi = middle;
    } else {
      ilo = middle;
    }
  }
}

// Step 6: x >= knot(lxt). The last nonempty interval, so the right end is the limit from the left.
template <class T>
int right_end(const Knots<T>& knot, int lxt, const T& x, int& mflag) {
  mflag = (x == knot(lxt)) ? 0 : 1;
  int left = lxt;
  while (left > 1) {
    --left;
    if (knot(left) < knot(lxt)) return left;
  }
  return left;
}

// Steps 1 to 6; returns the 1-based left and leaves the final ilo in ilo.
template <class T>
int search(const Knots<T>& knot, int lxt, const T& x, int& ilo, int& mflag) {
  mflag = 0;
  // Step 1: start from the remembered interval, pulled inside the sequence.
  int ihi = ilo + 1;
  if (ihi >= lxt) {
    if (x >= knot(lxt)) return right_end(knot, lxt, x, mflag);
    if (lxt <= 1) {
      mflag = -1;
      return 1;
    }
    ilo = lxt - 1;
    ihi = lxt;
  }
  // Step 2: gallop to the right.
  if (x >= knot(ihi)) {
    for (int s = 1;; s *= 2) {
      ilo = ihi;
      ihi = ilo + s;
      if (ihi >= lxt) {
        if (x >= knot(lxt)) return right_end(knot, lxt, x, mflag);
        ihi = lxt;
        return bisect(knot, x, ilo, ihi);
      }
      if (x < knot(ihi)) return bisect(knot, x, ilo, ihi);
    }
  }
  // Step 3: still in the remembered interval.
  if (x >= knot(ilo)) return ilo;
  // Step 4: gallop to the left.
  for (int s = 1;; s *= 2) {
    ihi = ilo;
    ilo = ihi - s;
    if (ilo <= 1) {
      ilo = 1;
      if (x < knot(1)) {
        mflag = -1;
        return 1;
      }
      return bisect(knot, x, ilo, ihi);
    }
    if (x >= knot(ilo)) return bisect(knot, x, ilo, ihi);
  }
}

}  // namespace findinterval_steps

// FINDINTERVAL: for a nondecreasing t[0..lxt), sets (0-based indices)
//   x <  t[0]                : left = 0, mflag = -1;
//   t[0] <= x < t[lxt-1]     : left = the i with t[i] <= x < t[i+1], mflag = 0;
//   x == t[lxt-1]            : left = the largest i < lxt-1 with t[i] < t[lxt-1] (0 if none),
//                              mflag = 0;
//   x >  t[lxt-1]            : left as for x == t[lxt-1], mflag = 1.
// lxt < 1 gives left = 0, mflag = -1 without reading t (ilo untouched).
// ilo (in and out, 1-based) is where the search starts and where it ended: the caller keeps it
// across the calls of one run of evaluations, starting at 1, so that points in increasing order
// cost a few probes each. It affects speed only, never the result, and belongs to no one else:
// no state outlives the caller's variable.
template <class T>
void FINDINTERVAL(std::span<const T> t, int lxt, T x, int& left, int& mflag, int& ilo) {
  if (lxt < 1) {  // nothing to search; t is not read
    left = 0;
    mflag = -1;
    return;
  }
  left = findinterval_steps::search(findinterval_steps::Knots<T>{t}, lxt, x, ilo, mflag) - 1;
}

}  // namespace flexfit::derivatives
