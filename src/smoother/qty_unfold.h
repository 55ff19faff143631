// qty_unfold.h - QTY and UNFOLD: products with the difference matrix Q, column by column.
#pragma once

#include <span>

#include "smoother/divdiff.h"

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

}  // namespace flexfit::smoother
