// qty_unfold.h - QTY and UNFOLD: products with the difference matrix Q, column by column.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "smoother/divdiff.h"
#include "smoother/order_limits.h"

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

// QTY with the coefficients of tabulate_coefficients: the same bits.
template <class T>
void qty_tabulated(int n, int m, std::span<const T> table, std::span<T> v) {
  const std::size_t k = static_cast<std::size_t>(m + 1);
  for (int j = 1; j <= n - m; ++j) {
    const T* d = table.data() + static_cast<std::size_t>(j - 1) * k;
    T s = 0;
    for (int c = 1; c <= m + 1; ++c) s = s + d[c - 1] * v[j + c - 2];
    v[j - 1] = s;
  }
}

// UNFOLD with the coefficients of tabulate_coefficients: the same bits.
template <class T>
void unfold_tabulated(int n, int m, std::span<const T> table, std::span<const T> w,
                      std::span<const T> gamma, std::span<T> f, T spar) {
  const std::size_t k = static_cast<std::size_t>(m + 1);
  for (int j = 1; j <= n - m; ++j) {
    const T t = spar * gamma[j - 1];
    const T* d = table.data() + static_cast<std::size_t>(j - 1) * k;
    for (int c = 1; c <= m + 1; ++c) {
      const int r = j + c - 2;
      f[r] = f[r] - t * d[c - 1] * w[r];
    }
  }
}

}  // namespace flexfit::smoother
