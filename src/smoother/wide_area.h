// wide_area.h - the caller's storage for SMOOTH's final fit in wide and FITDERIV's wide run, and
// the mark that ties it to the fit it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "smoother/state_space_fit.h"
#include "smoother/wide_float.h"
#include "smoother/work_area.h"

namespace flexfit::smoother {

// Whether the wide area holds the unrounded results of the last SMOOTH call, so that FITDERIV
// can continue from them. The caller keeps it with the area, across calls; SMOOTH clears it on
// every call, also a refused one.
struct WideMark {
  int holds_fit;  // the area holds this call's fit in wide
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

}  // namespace flexfit::smoother
