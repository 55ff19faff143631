// wide_area.h - the caller's storage for SMOOTH's final fit in wide or deep and FITDERIV's run
// continuing from it, and the mark that ties it to the fit it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "numeric/deep_float.h"
#include "numeric/wide_float.h"
#include "numeric/work_area.h"
#include "smoother/state_space/state_space_fit.h"

namespace flexfit::smoother {

// Whether the wide or the deep area holds the unrounded results of the last SMOOTH call, so that
// FITDERIV can continue from them. The caller keeps it with the areas, across calls; SMOOTH
// clears it on every call, also a refused one.
inline constexpr int kHoldsWideFit = 1;
inline constexpr int kHoldsDeepFit = 2;
struct WideMark {
  int holds_fit;  // 0, or which area holds this call's fit: kHoldsWideFit or kHoldsDeepFit
  int n;          // n, nvar and norder of that call
  int nvar;
  int norder;
};

// Regions of the wide area, one after the other: the entry values x (n), w (n) and y (n*nvar)
// in wide, the unrounded fitted values (n*nvar) and leverages (n) of the fit in wide; then a
// work region for that fit (either formulation's), which FITDERIV's wide run takes over as its
// workspace (n (2 norder + 1) + norder values).
struct WideRegions {
  std::size_t x, w, y, fitted, leverages, work, end;
};

constexpr WideRegions wide_regions(int n, int norder, int nvar) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::size_t ny = nn * static_cast<std::size_t>(nvar);
  const std::size_t k = static_cast<std::size_t>(norder);
  WideRegions g{};
  g.x = 0;
  g.w = g.x + nn;
  g.y = g.w + nn;
  g.fitted = g.y + ny;
  g.leverages = g.fitted + ny;
  g.work = g.leverages + nn;
  g.end = g.work + std::max({state_space_work_size(n, nvar, norder), smooth_work_size(n, norder),
                             nn * (2 * k + 1) + k});
  return g;
}

// Values of wide the area must hold for n points, penalty order norder and nvar columns.
constexpr std::size_t smooth_wide_size(int n, int norder, int nvar) {
  return wide_regions(n, norder, nvar).end;
}

// Regions of the deep area, one after the other: the abscissae (n) and the unrounded fitted
// values (n*nvar) and leverages (n) of the fit in deep; then the state-space fit's work region,
// which FITDERIV's deep run takes over as its workspace (n (2 norder + 1) + norder values).
struct DeepRegions {
  std::size_t x, fitted, leverages, work, end;
};

constexpr DeepRegions deep_regions(int n, int norder, int nvar) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::size_t k = static_cast<std::size_t>(norder);
  DeepRegions g{};
  g.x = 0;
  g.fitted = g.x + nn;
  g.leverages = g.fitted + nn * static_cast<std::size_t>(nvar);
  g.work = g.leverages + nn;
  g.end = g.work + std::max(state_space_work_size(n, nvar, norder), nn * (2 * k + 1) + k);
  return g;
}

// Values of deep the area must hold for n points, penalty order norder and nvar columns, for
// SMOOTH and FITDERIV alike.
constexpr std::size_t smooth_deep_size(int n, int norder, int nvar) {
  return deep_regions(n, norder, nvar).end;
}

}  // namespace flexfit::smoother
