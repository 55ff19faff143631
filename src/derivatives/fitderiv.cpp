// fitderiv.cpp - FITDERIV of the program: the double step, or the wide one after a wide fit.
#include "derivatives/fitderiv.h"

#include <bit>
#include <cstdint>

namespace flexfit::derivatives {
namespace {

// y and x are the rounded values and the abscissae of the fit the area holds.
bool continues_wide_fit(int n, int nvar, int norder, std::span<const double> x,
                        std::span<const double> y, std::span<const smoother::wide> area,
                        const smoother::WideMark& mark) {
  if (mark.holds_fit == 0 || mark.n != n || mark.nvar != nvar || mark.norder != norder) {
    return false;
  }
  // An area too small for the wide step is not read (a caller that sizes it by
  // fitderiv_wide_size never meets this).
  if (area.size() < fitderiv_wide_size(n, norder, nvar)) return false;
  const smoother::WideRegions g = smoother::wide_regions(n, norder, nvar);
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  const std::size_t nn = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < nn; ++i) {
    if (!same(x[i], static_cast<double>(area[g.x + i]))) return false;
  }
  for (std::size_t i = 0; i < nn * static_cast<std::size_t>(nvar); ++i) {
    if (!same(y[i], static_cast<double>(area[g.fitted + i]))) return false;
  }
  return true;
}

}  // namespace

void FITDERIV(int n, int narg, int nvar, int norder, int nderiv, std::span<const double> x,
              std::span<const double> y, std::span<const double> xarg, std::span<double> dy,
              std::span<double> work, int& ier, std::span<smoother::wide> wide_area,
              const smoother::WideMark& mark) {
  if (!continues_wide_fit(n, nvar, norder, x, y, wide_area, mark)) {
    FITDERIV<double>(n, narg, nvar, norder, nderiv, x, y, xarg, dy, work, ier);
    return;
  }
  const smoother::WideRegions g = smoother::wide_regions(n, norder, nvar);
  const std::size_t ny = static_cast<std::size_t>(n) * static_cast<std::size_t>(nvar);
  FITDERIV<smoother::wide, double>(n, narg, nvar, norder, nderiv, x,
                                   std::span<const smoother::wide>(wide_area.subspan(g.fitted, ny)),
                                   xarg, dy, wide_area.subspan(g.work), ier);
}

}  // namespace flexfit::derivatives
