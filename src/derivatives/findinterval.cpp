// FINDINTERVAL: knot interval search with a starting index remembered between calls.
#include "derivatives/findinterval.h"

namespace flexfit::derivatives {
namespace {

// The starting index of the next search (1-based, like the steps below), shared by every caller
// for the whole run. It only shortens the search.
int remembered_ilo = 1;

// The steps are written with 1-based knot indices; T(i) is knot i.
struct Knots {
  std::span<const double> t;
  double operator()(int i) const { return t[static_cast<std::size_t>(i - 1)]; }
};

// Step 5: bisection, with T(ilo) <= x < T(ihi). Returns the 1-based left.
int bisect(const Knots& T, double x, int& ilo, int ihi) {
  for (;;) {
    const int middle = (ilo + ihi) / 2;
    if (middle == ilo) return ilo;
    if (x < T(middle)) {
      ihi = middle;
    } else {
      ilo = middle;
    }
  }
}

// Step 6: x >= T(lxt). The last nonempty interval, so the right end is the limit from the left.
int right_end(const Knots& T, int lxt, double x, int& mflag) {
  mflag = (x == T(lxt)) ? 0 : 1;
  int left = lxt;
  while (left > 1) {
    --left;
    if (T(left) < T(lxt)) return left;
  }
  return left;
}

// Steps 1 to 6; returns the 1-based left and leaves the final ilo in ilo.
int search(const Knots& T, int lxt, double x, int& ilo, int& mflag) {
  mflag = 0;
  // Step 1: start from the remembered interval, pulled inside the sequence.
  int ihi = ilo + 1;
  if (ihi >= lxt) {
    if (x >= T(lxt)) return right_end(T, lxt, x, mflag);
    if (lxt <= 1) {
      mflag = -1;
      return 1;
    }
    ilo = lxt - 1;
    ihi = lxt;
  }
  // Step 2: gallop to the right.
  if (x >= T(ihi)) {
    for (int s = 1;; s *= 2) {
      ilo = ihi;
      ihi = ilo + s;
      if (ihi >= lxt) {
        if (x >= T(lxt)) return right_end(T, lxt, x, mflag);
        ihi = lxt;
        return bisect(T, x, ilo, ihi);
      }
      if (x < T(ihi)) return bisect(T, x, ilo, ihi);
    }
  }
  // Step 3: still in the remembered interval.
  if (x >= T(ilo)) return ilo;
  // Step 4: gallop to the left.
  for (int s = 1;; s *= 2) {
    ihi = ilo;
    ilo = ihi - s;
    if (ilo <= 1) {
      ilo = 1;
      if (x < T(1)) {
        mflag = -1;
        return 1;
      }
      return bisect(T, x, ilo, ihi);
    }
    if (x >= T(ilo)) return bisect(T, x, ilo, ihi);
  }
}

}  // namespace

void FINDINTERVAL(std::span<const double> t, int lxt, double x, int& left, int& mflag) {
  if (lxt < 1) {  // nothing to search; t is not read
    left = 0;
    mflag = -1;
    return;
  }
  int ilo = remembered_ilo;
  left = search(Knots{t}, lxt, x, ilo, mflag) - 1;
  remembered_ilo = ilo;
}

}  // namespace flexfit::derivatives
