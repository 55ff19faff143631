// fitderiv.cpp - FITDERIV of the program: the double step, or the wide or deep one after a fit in
// that type.
#include "derivatives/estimates/fitderiv.h"

#include <bit>
#include <cstdint>

namespace flexfit::derivatives {
namespace {

bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// y and x are the rounded values and the abscissae of the fit the area holds (its values from
// fitted, its abscissae from x, both offsets into the area).
template <class F>
bool holds(int n, int nvar, std::span<const double> x, std::span<const double> y,
           std::span<const F> area, std::size_t at_x, std::size_t at_fitted) {
  const std::size_t nn = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < nn; ++i) {
    if (!same(x[i], static_cast<double>(area[at_x + i]))) return false;
  }
  for (std::size_t i = 0; i < nn * static_cast<std::size_t>(nvar); ++i) {
    if (!same(y[i], static_cast<double>(area[at_fitted + i]))) return false;
  }
  return true;
}

bool marks_call(const smoother::WideMark& mark, int which, int n, int nvar, int norder) {
  return mark.holds_fit == which && mark.n == n && mark.nvar == nvar && mark.norder == norder;
}

}  // namespace

void FITDERIV(int n, int narg, int nvar, int norder, int nderiv, std::span<const double> x,
              std::span<const double> y, std::span<const double> xarg, std::span<double> dy,
              std::span<double> work, int& ier, std::span<smoother::wide> wide_area,
              std::span<smoother::deep> deep_area, const smoother::WideMark& mark) {
  const std::size_t ny = static_cast<std::size_t>(n) * static_cast<std::size_t>(nvar);
  // An area too small for the step is not read (a caller that sizes it as SMOOTH asks never
  // meets this).
  if (marks_call(mark, smoother::kHoldsWideFit, n, nvar, norder) &&
      wide_area.size() >= fitderiv_wide_size(n, norder, nvar)) {
    const smoother::WideRegions g = smoother::wide_regions(n, norder, nvar);
    if (holds<smoother::wide>(n, nvar, x, y, wide_area, g.x, g.fitted)) {
      FITDERIV<smoother::wide, double>(
          n, narg, nvar, norder, nderiv, x,
          std::span<const smoother::wide>(wide_area.subspan(g.fitted, ny)), xarg, dy,
          wide_area.subspan(g.work), ier);
      return;
    }
  }
  if (marks_call(mark, smoother::kHoldsDeepFit, n, nvar, norder) &&
      deep_area.size() >= smoother::smooth_deep_size(n, norder, nvar)) {
    const smoother::DeepRegions g = smoother::deep_regions(n, norder, nvar);
    if (holds<smoother::deep>(n, nvar, x, y, deep_area, g.x, g.fitted)) {
      FITDERIV<smoother::deep, double>(
          n, narg, nvar, norder, nderiv, x,
          std::span<const smoother::deep>(deep_area.subspan(g.fitted, ny)), xarg, dy,
          deep_area.subspan(g.work), ier);
      return;
    }
  }
  FITDERIV<double>(n, narg, nvar, norder, nderiv, x, y, xarg, dy, work, ier);
}

}  // namespace flexfit::derivatives
