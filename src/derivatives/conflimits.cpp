// conflimits.cpp - CONFLIMITS: the variance of each estimate from one row of its operator.
#include "derivatives/conflimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "derivatives/operator_rows.h"
#include "smoother/order_limits.h"

namespace flexfit::derivatives {
namespace {

using smoother::dd, smoother::wide, smoother::deep;
constexpr int kB = smoother::kSmootherBlock;

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

void reject_all(std::span<double> v, int n) {
  std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

// One precision's operators with their areas, formed on first use, and the rows waiting for it.
template <class F>
struct Tier {
  Operators<F> ops;
  OperatorAreas<F>& areas;
  int rows[kB] = {};
  int pending = 0;
};

// Each row in the narrowest type whose error bound holds: where the smoothing cancels so much
// (high orders near the polynomial limit, the row's vector many orders larger than the row)
// that double's bound exceeds kRowTolerance, in double-double, then wide, then deep, which
// serves whatever its bound says. A type whose bound the last one formed shows it cannot meet is
// passed over. Rows go through each type a block at a time; a row's V does not depend on the
// rows it shares a block with.
class TieredRows {
 public:
  TieredRows(std::span<const double> x, double spar, int n, int norder, std::span<const double> w,
             std::span<double> v, ConfLimitsAreas& areas, const math::Cancellation* cancel)
      : x_(x),
        spar_(spar),
        n_(n),
        norder_(norder),
        w_(w),
        v_(v),
        narrow_{{}, areas.narrow},
        middle_{{}, areas.middle},
        broad_{{}, areas.broad},
        deepest_{{}, areas.deepest},
        cancel_(cancel) {}

  // Whether every row was formed (false: an operator could not be).
  bool all() {
    for (int j0 = 0; j0 < n_; j0 += kB) {
      const int count = std::min(kB, n_ - j0);
      for (int b = 0; b < count; ++b) narrow_.rows[b] = j0 + b;
      narrow_.pending = count;
      if (!flush(narrow_)) return false;
    }
    return flush(middle_) && flush(broad_) && flush(deepest_);
  }

 private:
  // The waiting rows in F: V for each whose bound holds, the others passed on.
  template <class F>
  bool flush(Tier<F>& tier) {
    const int count = tier.pending;
    if (count == 0) return true;
    if (cancel_ != nullptr) cancel_->check();
    tier.pending = 0;
    OperatorAreas<F>& a = tier.areas;
    if (!form<F>(tier.ops, x_, spar_, n_, norder_, w_, a.smoother, a.smoother_scratch, a.estimate,
                 a.intervals)) {
      return false;
    }
    F scale[kB], largest[kB];
    operator_rows<F>(tier.ops, tier.rows, count, n_, norder_, w_, a.row, a.result, a.apply_scratch,
                     scale, largest);
    for (int b = 0; b < count; ++b) {
      if (std::is_same_v<F, deep> || row_within_tolerance<F>(scale[b], largest[b], norder_)) {
        const std::span<const F> ab(a.result.data() + sz(b) * sz(n_), sz(n_));
        v_[sz(tier.rows[b])] = static_cast<double>(row_sum<F>(ab, w_, n_));
      } else if (!pass_on<F>(tier.rows[b], static_cast<double>(scale[b]),
                             static_cast<double>(largest[b]))) {
        return false;
      }
    }
    return true;
  }

  // A row F could not serve, to the next type that may.
  template <class F>
  bool pass_on(int row, double scale, double largest) {
    if constexpr (std::is_same_v<F, double>) {
      if (!beyond<double, dd>(scale, largest, norder_)) return wait(middle_, row);
      if (!beyond<double, wide>(scale, largest, norder_)) return wait(broad_, row);
    } else if constexpr (std::is_same_v<F, dd>) {
      if (!beyond<dd, wide>(scale, largest, norder_)) return wait(broad_, row);
    }
    return wait(deepest_, row);
  }

  template <class F>
  bool wait(Tier<F>& tier, int row) {
    tier.rows[tier.pending++] = row;
    return tier.pending < kB || flush(tier);
  }

  std::span<const double> x_;
  double spar_;
  int n_, norder_;
  std::span<const double> w_;
  std::span<double> v_;
  Tier<double> narrow_;
  Tier<dd> middle_;
  Tier<wide> broad_;
  Tier<deep> deepest_;
  const math::Cancellation* cancel_;
};

}  // namespace

void column_variances(std::span<const double> x, double spar, int n, int norder,
                      std::span<const double> w, std::span<double> v, ConfLimitsAreas& areas,
                      const math::Cancellation* cancel) {
  if (n <= 0) return;
  if (!areas.serve(n, norder) || norder < 2 || norder > smoother::kMaxNorder ||
      n <= 2 * norder + 1 || !(spar >= 0)) {
    reject_all(v, n);
    return;
  }
  if (!TieredRows(x, spar, n, norder, w, v, areas, cancel).all()) reject_all(v, n);
}

void CONFLIMITS(std::span<const double> x, double spar, int n, int norder, double cv,
                std::span<const double> w, double t, std::span<double> hw, ConfLimitsAreas& areas,
                math::Fault& fault) {
  if (n <= 0) return;
  std::fill(hw.begin(), hw.begin() + n, 0.0);
  column_variances(x, spar, n, norder, w, areas.v, areas);
  form_half_widths(areas.v, n, t, cv, hw, fault);
}

}  // namespace flexfit::derivatives
