// conflimits_columns.cpp - the column chain of the interval step, several unit columns at a time.
#include "derivatives/conflimits_columns.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "derivatives/bsplvalues.h"
#include "smoother/band_storage.h"

namespace flexfit::derivatives {
namespace {

// Applies banded products and solves, and evaluates splines, for B columns at once. A block stores
// its rows one after another with the B column values of a row side by side, so the innermost
// loops run across the columns over adjacent memory. Columns never mix: each gets the result it
// would get alone. The product and the two solves overwrite their block, so a later step can take
// it over directly.
constexpr int B = kColumnBlock;
using Row = std::array<double, B>;

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

// Row i (0-based) of a block.
double* row(std::span<double> block, int i) {
  return block.data() + sz(i) * B;
}
const double* row(std::span<const double> block, int i) {
  return block.data() + sz(i) * B;
}

// A copy of row i, so that writes to other rows cannot be taken for writes to it.
Row load(std::span<const double> block, int i) {
  Row r;
  std::copy_n(row(block, i), B, r.begin());
  return r;
}

}  // namespace

// Replaces row j by the sum of table(j, c) times row j + c for c = 0..m. Working in place is
// possible because j ascends: row j is written after it is read, and later sums start below it.
// Rows from n - m on are not written.
void qty_block(int n, int m, std::span<const double> table, std::span<double> block, int first,
               int last) {
  const int k = m + 1;
  // Sum j reads rows j to j + m, so if only rows first to last are nonzero, only sums first - m to
  // last can be. With n = 10, m = 2 and first = last = 5, these are rows 3 to 5.
  const int jlo = std::max(0, first - m);
  const int jhi = std::min(n - m - 1, last);
  for (int j = jlo; j <= jhi; ++j) {
    const double* d = table.data() + sz(j * k);
    Row s{};
    for (int c = 0; c < k; ++c) {
      const double dc = d[c];
      const double* v = row(block, j + c);
      for (int b = 0; b < B; ++b) s[b] = s[b] + dc * v[b];
    }
    double* out = row(block, j);
    for (int b = 0; b < B; ++b) out[b] = s[b];
  }
}

// Solves L D L' z = b in place. Rows before first (0-based) must be zero on entry: the forward and
// diagonal passes skip them, as they would stay zero. The backward pass covers all rows, because
// L' carries values upward.
void ldlsolve_block(int p, int ncols, std::span<const double> factor, std::span<double> block,
                    int first) {
  const int bw = ncols - 1;
  auto at = [&](int r, int c) { return smoother::band_at(factor, p, r, c); };
  // Forward with L (rows and k counted from 1, as in LDLSOLVE).
  for (int i = first + 1; i <= p; ++i) {
    Row s{};
    for (int k = std::max(1, i - bw); k <= i - 1; ++k) {
      // Column 1 of the factor holds D and column i - k + 1 holds L(i, k), so L(5, 3) is in column
      // 3. The backward pass reads the same elements with the roles of row and column exchanged.
      const double l = at(i, i - k + 1);
      const double* v = row(block, k - 1);
      for (int b = 0; b < B; ++b) s[b] = s[b] + l * v[b];
    }
    double* v = row(block, i - 1);
    for (int b = 0; b < B; ++b) v[b] = v[b] - s[b];
  }
  for (int i = first + 1; i <= p; ++i) {
    const double d = at(i, 1);
    double* v = row(block, i - 1);
    for (int b = 0; b < B; ++b) v[b] = v[b] / d;
  }
  // Backward with L'.
  for (int i = p; i >= 1; --i) {
    Row s{};
    const int kmax = std::min(p, i + bw);
    for (int k = i + 1; k <= kmax; ++k) {
      const double l = at(k, k - i + 1);
      const double* v = row(block, k - 1);
      for (int b = 0; b < B; ++b) s[b] = s[b] + l * v[b];
    }
    double* v = row(block, i - 1);
    for (int b = 0; b < B; ++b) v[b] = v[b] - s[b];
  }
}

// Subtracts spar * W * D' * gamma from f, where D is the banded table. Row j of gamma is scattered
// over rows j to j + m of f, the transpose of the gathering in qty_block. f must hold its starting
// values on entry.
void unfold_block(int n, int m, std::span<const double> table, std::span<const double> w,
                  std::span<const double> gamma, std::span<double> f, double spar) {
  const int k = m + 1;
  for (int j = 0; j < n - m; ++j) {
    const double* g = row(gamma, j);
    Row t;
    for (int b = 0; b < B; ++b) t[b] = spar * g[b];
    const double* d = table.data() + sz(j * k);
    for (int c = 0; c < k; ++c) {
      const int r = j + c;
      const double dc = d[c];
      // The weight belongs to the row being updated, r, not to the table row j.
      const double wr = w[sz(r)];
      double* fr = row(f, r);
      for (int b = 0; b < B; ++b) fr[b] = fr[b] - t[b] * dc * wr;
    }
  }
}

// Expects w to hold the factors and multipliers in the layout BANDFACTOR leaves, with nrow at
// least 1.
void bandsolve_block(std::span<const double> w, int nroww, int nrow, int nbandl, int nbandu,
                     std::span<double> block) {
  const int middle = nbandu + 1;
  auto W = [&](int r, int c) { return w[sz(r - 1) + sz(c - 1) * sz(nroww)]; };
  if (nrow != 1) {
    for (int i = 1; i <= nrow - 1; ++i) {
      const int jmax = std::min(nbandl, nrow - i);
      const Row bi = load(block, i - 1);
      for (int j = 1; j <= jmax; ++j) {
        const double f = W(middle + j, i);
        double* bj = row(block, i + j - 1);
        for (int b = 0; b < B; ++b) bj[b] = bj[b] - bi[b] * f;
      }
    }
    for (int i = nrow; i >= 2; --i) {
      double* bi_out = row(block, i - 1);
      const double d = W(middle, i);
      for (int b = 0; b < B; ++b) bi_out[b] = bi_out[b] / d;
      // Loaded after the division, since the rows above need the solved value of row i.
      const Row bi = load(block, i - 1);
      const int jmax = std::min(nbandu, i - 1);
      for (int j = 1; j <= jmax; ++j) {
        const double f = W(middle - j, i);
        double* bj = row(block, i - j - 1);
        for (int b = 0; b < B; ++b) bj[b] = bj[b] - bi[b] * f;
      }
    }
  }
  double* b1 = row(block, 0);
  const double d = W(middle, 1);
  for (int b = 0; b < B; ++b) b1[b] = b1[b] / d;
}

// Evaluates the derivative of order jderiv at x from the k coefficients that matter there; i is
// the 1-based index of the knot at the left of x. For k = 4 and i = 6 it reads coefficient rows 2
// to 5 (0-based) and knots T(4) to T(9). jderiv must be less than k.
void splvalue_block(std::span<const double> t, std::span<const double> bcoef, int k, double x,
                    int i, int jderiv, std::span<double> out) {
  const auto T = [&](int idx) { return t[sz(idx - 1)]; };  // 1-based knot
  std::array<Row, kMaxSplineOrder> a;
  std::array<double, kMaxSplineOrder> dm;
  std::array<double, kMaxSplineOrder> dp;
  for (int j = 1; j <= k; ++j) {
    const double* c = row(bcoef, i - k + j - 1);
    for (int b = 0; b < B; ++b) a[j - 1][b] = c[b];
  }
  for (int j = 1; j <= k - 1; ++j) {
    dm[j - 1] = x - T(i + 1 - j);
    dp[j - 1] = T(i + j) - x;
  }
  // Differencing, then the remaining polynomial piece, each a(q) in place for q increasing.
  for (int j = 1; j <= jderiv; ++j) {
    const int r = k - j;
    const double rr = static_cast<double>(r);
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      // x cancels in this sum, leaving the knot distance T(i + q) - T(i + 1 - l).
      const double den = dm[l - 1] + dp[q - 1];
      for (int b = 0; b < B; ++b) a[q - 1][b] = ((a[q][b] - a[q - 1][b]) / den) * rr;
    }
  }
  // Each step leaves one coefficient fewer. With k = 4 and jderiv = 1, differencing leaves three,
  // and the steps j = 2 and 3 reduce them to one.
  for (int j = jderiv + 1; j <= k - 1; ++j) {
    const int r = k - j;
    for (int q = 1; q <= r; ++q) {
      const int l = r + 1 - q;
      const double den = dm[l - 1] + dp[q - 1];
      const double left = dm[l - 1];
      const double right = dp[q - 1];
      // The weights left and right add up to den, so for x between T(i) and T(i + 1) this is an
      // average of two neighbours.
      for (int b = 0; b < B; ++b) a[q - 1][b] = (a[q][b] * left + a[q - 1][b] * right) / den;
    }
  }
  for (int b = 0; b < B; ++b) out[sz(b)] = a[0][b];
}

}  // namespace flexfit::derivatives
