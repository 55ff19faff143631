// penal_band.h - PENALBAND: Q' diag(W) Q in lower band storage, and the difference table.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "numeric/order_limits.h"
#include "numeric/work_area.h"
#include "smoother/band/band_storage.h"
#include "smoother/band/divdiff.h"

namespace flexfit::smoother {

// PENALBAND: fills the difference table of work (row j = the m + 1 nonzero entries d_j of
// column j of Q, the scaled divided difference over x(j..j+m)) and the penalty band
// (p = n - m rows, m + 1 columns): entry (j, l) = (Q' diag(w) Q)(j, j - l + 1), 0 before the
// first column. With equal_spacing set one DIVDIFF over x(1..m+1) serves every column.
template <class T>
void PENALBAND(int n, int m, std::span<const T> x, std::span<const T> w, std::span<T> work,
               bool equal_spacing) {
  const int p = n - m;
  std::span<T> band = penalty_region(work, n, m);
  std::span<T> table = table_region(work, n, m);
  auto pen = [&](int row, int col) -> T& { return band_at(band, p, row, col); };
  auto dtab = [&](int row, int col) -> T& { return band_at(table, p, row, col); };
  std::array<T, kMaxDivdiffScratch> scratch{};
  std::array<T, kMaxDivdiffPoints> d{};
  if (equal_spacing) DIVDIFF<T>(m + 1, x.first(m + 1), d, scratch);
  for (int j = 1; j <= p; ++j) {
    if (!equal_spacing) DIVDIFF<T>(m + 1, x.subspan(j - 1, m + 1), d, scratch);
    for (int c = 1; c <= m + 1; ++c) dtab(j, c) = d[c - 1];
    // The earlier columns d_(j-l+1) are the table rows already written: they are the history.
    for (int l = 1; l <= std::min(j, m + 1); ++l) {
      T s = 0;
      for (int c = 1; c <= m + 2 - l; ++c)
        s = s + dtab(j, c) * dtab(j - l + 1, c + l - 1) * w[j + c - 2];
      pen(j, l) = s;
    }
  }
  for (int r = 1; r <= std::min(m, p); ++r)
    for (int c = r + 1; c <= m + 1; ++c) pen(r, c) = 0;
}

}  // namespace flexfit::smoother
