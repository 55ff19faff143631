// qty_unfold.h - QTY and UNFOLD: products with the difference matrix Q, column by column.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "numeric/order_limits.h"
#include "smoother/band/column_block.h"
#include "smoother/band/divdiff.h"

namespace flexfit::smoother {

// QTY: on entry v(1..n) holds a response column; on return v(1..p), p = n - m, holds Q'v
// (v(p+1..n) unchanged). Works upwards in place: v(j) is never read after it is overwritten.
// scratch: at least (m + 1) * m values; d: at least m + 1 values.
template <class T>
void QTY(int n, int m, std::span<const T> x, std::span<T> v, std::span<T> scratch, std::span<T> d) {
  for (int j = 1; j <= n - m; ++j) {
    DIVDIFF<T>(m + 1, x.subspan(j - 1, m + 1), d, scratch);
    T s = 0;
    for (int c = 1; c <= m + 1; ++c) s = s + d[c - 1] * v[j + c - 2];
    v[j - 1] = s;
  }
}

// UNFOLD: on entry f(1..n) holds the response column; on return f - spar * diag(w) * Q * gamma.
// scratch and d as for QTY.
template <class T>
void UNFOLD(int n, int m, std::span<const T> x, std::span<const T> w, std::span<const T> gamma,
            std::span<T> f, T spar, std::span<T> scratch, std::span<T> d) {
  for (int j = 1; j <= n - m; ++j) {
    const T t = spar * gamma[j - 1];
    DIVDIFF<T>(m + 1, x.subspan(j - 1, m + 1), d, scratch);
    for (int c = 1; c <= m + 1; ++c) {
      const int r = j + c - 2;
      f[r] = f[r] - t * d[c - 1] * w[r];
    }
  }
}

// The coefficients QTY and UNFOLD use, formed once: row j (0-based, j < p) of `table` takes the
// m + 1 values from j * (m + 1) on, DIVDIFF over x(j..j+m).
template <class T>
void tabulate_coefficients(int n, int m, std::span<const T> x, std::span<T> table) {
  std::array<T, kMaxDivdiffScratch> scratch{};
  const std::size_t k = static_cast<std::size_t>(m + 1);
  for (int j = 0; j < n - m; ++j) {
    const std::size_t at = static_cast<std::size_t>(j);
    DIVDIFF<T>(m + 1, x.subspan(at, k), table.subspan(at * k, k), scratch);
  }
}

// The coefficient table from the difference table (p rows, m + 1 columns, column after column)
// where PENALBAND formed its rows by DIVDIFF over x(j..j+m), that is where the spacing is not
// equal: the same values, with no DIVDIFF again.
template <class T>
void coefficients_from_table(int n, int m, std::span<const T> difference_table,
                             std::span<T> table) {
  const int p = n - m;
  const std::size_t k = static_cast<std::size_t>(m + 1);
  for (int j = 0; j < p; ++j) {
    for (int c = 0; c <= m; ++c) {
      table[static_cast<std::size_t>(j) * k + static_cast<std::size_t>(c)] =
          difference_table[static_cast<std::size_t>(c) * static_cast<std::size_t>(p) +
                           static_cast<std::size_t>(j)];
    }
  }
}

// QTY with the coefficients of tabulate_coefficients, the same bits, for the B columns of
// `block` (n rows): rows 0..p-1, p = n - m, become Q'v; rows p..n-1 are left as they are.
// Only rows max(0, first - m) .. min(p - 1, last) are formed: with every input row outside
// first..last equal to +0 and every coefficient finite, QTY gives +0 in the others, which they
// already hold. first = 0, last = n - 1 forms every row.
template <int B, class T>
void qty_columns(int n, int m, std::span<const T> table, std::span<T> block, int first, int last) {
  const std::size_t k = static_cast<std::size_t>(m + 1);
  const int jlo = std::max(0, first - m);
  const int jhi = std::min(n - m - 1, last);
  for (int j = jlo; j <= jhi; ++j) {
    const T* d = table.data() + static_cast<std::size_t>(j) * k;
    BlockRow<B, T> s{};
    for (int c = 0; c <= m; ++c) add_scaled<B, T>(s, d[c], block_row<B>(block, j + c));
    std::copy(s.begin(), s.end(), block_row<B>(block, j));
  }
}

// UNFOLD with the coefficients of tabulate_coefficients, the same bits, for the B columns of
// f (n rows) and gamma: f = f - spar * diag(w) * Q * gamma.
template <int B, class T>
void unfold_columns(int n, int m, std::span<const T> table, std::span<const T> w,
                    std::span<const T> gamma, std::span<T> f, T spar) {
  const std::size_t k = static_cast<std::size_t>(m + 1);
  for (int j = 0; j < n - m; ++j) {
    const T* g = block_row<B>(gamma, j);
    BlockRow<B, T> t;
    for (int b = 0; b < B; ++b) t[b] = spar * g[b];
    const T* d = table.data() + static_cast<std::size_t>(j) * k;
    for (int c = 0; c <= m; ++c) {
      const int r = j + c;
      const T dc = d[c];
      const T wr = w[static_cast<std::size_t>(r)];
      T* fr = block_row<B>(f, r);
      for (int b = 0; b < B; ++b) fr[b] = fr[b] - t[b] * dc * wr;
    }
  }
}

// QTY and UNFOLD of one column with the coefficients of tabulate_coefficients.
template <class T>
void qty_tabulated(int n, int m, std::span<const T> table, std::span<T> v) {
  qty_columns<1, T>(n, m, table, v, 0, n - 1);
}
template <class T>
void unfold_tabulated(int n, int m, std::span<const T> table, std::span<const T> w,
                      std::span<const T> gamma, std::span<T> f, T spar) {
  unfold_columns<1, T>(n, m, table, w, gamma, f, spar);
}

}  // namespace flexfit::smoother
