// wide_area.h - the caller's storage for the wide path of SMOOTH and FITDERIV, and its mark.
#pragma once

#include <cstddef>
#include <span>

#include "smoother/wide_float.h"
#include "smoother/work_area.h"

namespace flexfit::smoother {

// Which path a SMOOTH call took, tying the unrounded results in the wide area to that call so
// that FITDERIV can continue from them. The caller keeps it with the area, across calls.
struct WideMark {
  int force;      // in: 0 the precision rule decides, 1 double, 2 wide
  int ran_wide;   // out: the call ran on the wide path (also when it failed there)
  int holds_fit;  // out: it succeeded there, so the area holds its unrounded results
  int n;          // out: n, nvar and norder of that call
  int nvar;
  int norder;
};

inline constexpr int kChooseByRule = 0;
inline constexpr int kForceDouble = 1;
inline constexpr int kForceWide = 2;

// Regions of the wide area, one after the other: the entry values x (n), w (n), y (n*nvar) in
// wide; the unrounded fitted values (n*nvar) and leverages (n); the outputs as they were on
// entry (fitted n*nvar, leverages n, then gcv, cv, df, spar), for the wide path's fresh start;
// and a work area in the smoother's layout. FITDERIV's wide run takes the work area over as its
// workspace, so an area shared with it must be sized for both (see fitderiv.h).
struct WideRegions {
  std::size_t x, w, y, fitted, leverages, entry, work, end;
};

constexpr WideRegions wide_regions(int n, int norder, int nvar) {
  const std::size_t nn = static_cast<std::size_t>(n);
  const std::size_t ny = nn * static_cast<std::size_t>(nvar);
  WideRegions g{};
  g.x = 0;
  g.w = g.x + nn;
  g.y = g.w + nn;
  g.fitted = g.y + ny;
  g.leverages = g.fitted + ny;
  g.entry = g.leverages + nn;
  g.work = g.entry + ny + nn + 4;
  g.end = g.work + smooth_work_size(n, norder);
  return g;
}

// Values of wide the area must hold for n points, penalty order norder and nvar columns.
constexpr std::size_t smooth_wide_size(int n, int norder, int nvar) {
  return wide_regions(n, norder, nvar).end;
}

}  // namespace flexfit::smoother
