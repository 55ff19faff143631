// conflimits.cpp - CONFLIMITS: the variance of each estimate from one row of its operator.
#include "derivatives/limits/conflimits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "derivatives/limits/operator_rows.h"
#include "numeric/order_limits.h"

namespace flexfit::derivatives {
namespace {

using smoother::dd, smoother::wide, smoother::deep;
constexpr int kB = smoother::kSmootherBlock;

// The probe's margin over the error it sees, and the relative error past which a type's probe
// rows are noise rather than a measure of its error.
constexpr double kProbeMargin = 10;
constexpr double kProbeNoise = 1e-6;
constexpr int kProbeRows = 6;  // at most kB

// Whether a probe's error of `units` roundings of F makes F's probe rows noise.
template <class F>
bool noise(double units) {
  return units * kRoundingUnit<F> > kProbeNoise;
}

std::size_t sz(int i) {
  return static_cast<std::size_t>(i);
}

// v in the wider type G, exactly.
template <class G, class F>
G widened(const F& v) {
  if constexpr (std::is_same_v<F, double>) {
    return G(v);
  } else if constexpr (std::is_same_v<F, dd>) {
    return G(v.hi) + G(v.lo);
  } else {
    static_assert(std::is_same_v<F, wide>);
    const double first = static_cast<double>(v);
    const wide rest = v - static_cast<wide>(first);
    const double second = static_cast<double>(rest);
    const double third = static_cast<double>(rest - static_cast<wide>(second));
    return G(first) + G(second) + G(third);
  }
}

void reject_all(std::span<double> v, int n) {
  std::fill(v.begin(), v.begin() + n, std::numeric_limits<double>::quiet_NaN());
}

// One precision's operators, formed on first use, and the rows passed on to it.
template <class F>
struct Tier {
  Operators<F> ops;
  std::vector<int> waiting;
};

// The probe's rows in one type (n x count, in the type's areas or its own), with the scale and
// the largest result of each.
template <class F>
struct ProbeRows {
  std::vector<F> own;
  std::span<const F> a;
  F scale[kProbeRows] = {}, largest[kProbeRows] = {};
};

// Each row in the narrowest type whose error bound holds: where the smoothing cancels so much
// (high orders near the polynomial limit, the row's vector many orders larger than the row), or
// the interpolation system is so ill-conditioned (close or clustered x) that double's bound
// exceeds kRowTolerance, in double-double, then wide, then deep. A type whose bound the last one
// formed shows it cannot meet is passed over; a row no type serves refuses the step. Rows go
// through each type a block at a time, every row in double first, then those passed on to
// double-double, and so on; a row's V does not depend on the rows it shares a block with, nor on
// the order of the blocks and of the decisions. A type's areas are made when its first row comes
// and given back when its rows are done, so that the rows hold one type's at a time.
//
// The measured error bounds hold on data like those they were measured on; x in clusters far
// apart, at large SPAR, make the smoother lose far more (1e9 units of rounding and beyond). So
// from NORDER 3 on, before any row, a probe forms a few rows (see probe_rows) in double and in
// double-double: their difference, in units of double's rounding, is the error these operators
// show, and every type's bound takes ten times that where it exceeds the measured one (the errors
// of the types grow alike, in units of each one's rounding). Where double's probe rows are noise
// (an error over 1e-6 of their scale), the next pair of types is probed instead; where even wide's
// are, no type is known to serve and the step refuses. So that no two types' operators are held
// at once, every row is made in double first, with the probe's rows, and kept where double's own
// bound holds; double's areas given back, the probe's rows are made in double-double's areas,
// which then serve the rows passed on to it, and double's rows are held to the probe's bound.
// Where every row met double's own bound, so that none may need double-double but by the probe's,
// its probe rows are made alone instead (its two operators one after the other, never held at
// once), and its areas made afresh only for rows the probe's bound passes on. (Where double's
// probe rows are noise, the next pair's wider rows are made alone beside them.)
class TieredRows {
 public:
  TieredRows(std::span<const double> x, double spar, int n, int norder, std::span<const double> w,
             std::span<double> v, ConfLimitsAreas& areas, const math::Cancellation* cancel)
      : x_(x), spar_(spar), n_(n), norder_(norder), w_(w), v_(v), areas_(areas), cancel_(cancel) {}

  RowsOutcome all() {
    int probe[kProbeRows];
    const int count = norder_ > 2 ? probe_rows(probe) : 0;
    {
      ProbeRows<double> narrow_probe;  // given back before any wider row
      bool all_held = true;
      if (!rows_in_double(probe, count, narrow_probe, all_held)) return outcome_;
      done(narrow_);
      if (count > 0 && !probe_units(narrow_probe, probe, count, all_held)) return outcome_;
    }
    // Double's rows held to the bound with the probe's error.
    for (int j = 0; j < n_; ++j) {
      const double s = scale_[sz(j)], l = largest_[sz(j)];
      const double bound = row_error_bound<double>(s, norder_, units_);
      if (!row_within_tolerance(bound, s, l) && !pass_on<double>(j, s, l, bound)) return outcome_;
    }
    give_back(scale_);
    give_back(largest_);
    if (serve_waiting(middle_) && serve_waiting(broad_) && serve_waiting(deepest_)) {
      return RowsOutcome::formed;
    }
    return outcome_;
  }

 private:
  // Rows rows[0 .. count) in F (count <= kB): V for each whose bound holds, the others passed on.
  template <class F>
  bool serve(Tier<F>& tier, const int* rows, int count) {
    if (cancel_ != nullptr) cancel_->check();
    if (!make_operators(tier)) return false;
    OperatorAreas<F>& a = areas_.make<F>(ConfLimitsAreas::Use::rows);
    F scale[kB], largest[kB];
    operator_rows<F>(tier.ops, rows, count, n_, norder_, w_, a.row, a.row, a.apply_scratch, scale,
                     largest);
    for (int b = 0; b < count; ++b) {
      const double s = static_cast<double>(scale[b]), l = static_cast<double>(largest[b]);
      const double bound = row_error_bound<F>(s, norder_, units_);
      if (row_within_tolerance(bound, s, l)) {
        const std::span<const F> ab(a.row.data() + sz(b) * sz(n_), sz(n_));
        v_[sz(rows[b])] = static_cast<double>(row_sum<F>(ab, w_, n_));
      } else if (!pass_on<F>(rows[b], s, l, bound)) {
        return false;
      }
    }
    return true;
  }

  // The rows passed on to F, a block at a time, then F's areas given back.
  template <class F>
  bool serve_waiting(Tier<F>& tier) {
    const int count = static_cast<int>(tier.waiting.size());
    for (int first = 0; first < count; first += kB) {
      if (!serve(tier, tier.waiting.data() + first, std::min(kB, count - first))) return false;
    }
    done(tier);
    return true;
  }

  template <class F>
  void done(Tier<F>& tier) {
    tier.ops = {};
    give_back(tier.waiting);
    areas_.tier<F>().release();
  }

  // A row F could not serve, to the next type that may; none after deep.
  template <class F>
  bool pass_on(int row, double scale, double largest, double bound) {
    if constexpr (std::is_same_v<F, double>) {
      if (!beyond<dd>(scale, largest, bound, norder_, units_)) return wait(middle_, row);
      if (!beyond<wide>(scale, largest, bound, norder_, units_)) return wait(broad_, row);
    } else if constexpr (std::is_same_v<F, dd>) {
      if (!beyond<wide>(scale, largest, bound, norder_, units_)) return wait(broad_, row);
    }
    if constexpr (std::is_same_v<F, deep>) {
      outcome_ = RowsOutcome::beyond_precision;
      return false;
    } else {
      return wait(deepest_, row);
    }
  }

  // Every row in double, and the probe's rows (count of them, none at NORDER 2) into p: the
  // scale and largest result of each row kept, and its V where it meets double's own bound (the
  // probe's can only be wider), so that double's areas are given back before the probe's wider
  // type is made; all_held false where a row failed that bound. False (outcome_ set) when the
  // operators cannot be formed.
  bool rows_in_double(const int* probe, int count, ProbeRows<double>& p, bool& all_held) {
    if (!make_operators(narrow_)) return false;
    OperatorAreas<double>& a = areas_.make<double>(ConfLimitsAreas::Use::rows);
    if (count > 0) {
      operator_rows<double>(narrow_.ops, probe, count, n_, norder_, w_, a.row, a.row,
                            a.apply_scratch, p.scale, p.largest);
      p.own.assign(a.row.begin(), a.row.begin() + static_cast<std::ptrdiff_t>(sz(count) * sz(n_)));
      p.a = p.own;
    }
    scale_.resize(sz(n_));
    largest_.resize(sz(n_));
    int rows[kB];
    double scale[kB], largest[kB];
    for (int j0 = 0; j0 < n_; j0 += kB) {
      if (cancel_ != nullptr) cancel_->check();
      const int block = std::min(kB, n_ - j0);
      for (int b = 0; b < block; ++b) rows[b] = j0 + b;
      operator_rows<double>(narrow_.ops, rows, block, n_, norder_, w_, a.row, a.row,
                            a.apply_scratch, scale, largest);
      for (int b = 0; b < block; ++b) {
        const std::size_t j = sz(rows[b]);
        scale_[j] = scale[b];
        largest_[j] = largest[b];
        if (row_within_tolerance(row_error_bound<double>(scale[b], norder_), scale[b],
                                 largest[b])) {
          const std::span<const double> ab(a.row.data() + sz(b) * sz(n_), sz(n_));
          v_[j] = row_sum<double>(ab, w_, n_);
        } else {
          all_held = false;
        }
      }
    }
    return true;
  }

  // The probe above, against double's probe rows p: units_ set, or false (outcome_ set) when no
  // pair of types shows an error that can be trusted, or an operator cannot be formed.
  // Double-double's rows are made in its areas, kept for the rows passed on to it, or alone where
  // all_held (every row met double's own bound); wide's and deep's alone, where needed.
  bool probe_units(const ProbeRows<double>& p, const int* probe, int count, bool all_held) {
    ProbeRows<dd> middle;
    if (all_held) {
      if (!probe_rows_alone<dd>(probe, count, middle)) return false;
    } else {
      if (!make_operators(middle_)) return false;
      OperatorAreas<dd>& a = areas_.make<dd>(ConfLimitsAreas::Use::probe);
      operator_rows<dd>(middle_.ops, probe, count, n_, norder_, w_, a.row, a.row, a.apply_scratch,
                        middle.scale, middle.largest);
      middle.a = std::span<const dd>(a.row).first(sz(count) * sz(n_));
    }
    double units = difference(p, middle, count);  // of the narrower type's rounding
    if (noise<double>(units)) {
      ProbeRows<wide> broad;
      if (!probe_rows_alone<wide>(probe, count, broad)) return false;
      units = difference(middle, broad, count);
      if (noise<dd>(units)) {
        ProbeRows<deep> deepest;
        if (!probe_rows_alone<deep>(probe, count, deepest)) return false;
        units = difference(broad, deepest, count);
        if (noise<wide>(units)) {
          outcome_ = RowsOutcome::beyond_precision;
          return false;
        }
      }
    }
    units_ = kProbeMargin * units;
    return true;
  }

  // F's operators, and the areas of its blocks of rows, each area made as it is needed (the
  // smoother's scratch given back once the smoother is made); false (outcome_ set) when they
  // cannot be formed.
  template <class F>
  bool make_operators(Tier<F>& tier) {
    Operators<F>& ops = tier.ops;
    if (!ops.formed) {
      OperatorAreas<F>& a = areas_.tier<F>();
      ops.formed = true;
      a.smoother.resize(smoother::state_space_smoother_size(n_, norder_));
      a.smoother_scratch.resize(smoother::state_space_prepare_work_size(n_, norder_));
      ops.usable =
          form_smoother<F>(ops, x_, spar_, n_, norder_, w_, a.smoother, a.smoother_scratch);
      give_back(a.smoother_scratch);
      if (ops.usable && norder_ > 2) {
        a.estimate.resize(estimate_operator_size(n_, norder_));
        a.intervals.resize(sz(n_));
        ops.usable = form_estimate<F>(ops, x_, n_, norder_, a.estimate, a.intervals);
      }
      if (ops.usable) {
        a.apply_scratch.resize(smoother::state_space_apply_work_size(n_, norder_));
        a.row.resize(sz(n_) * kB);  // the rows' vectors, smoothed in place
      }
    }
    if (!ops.usable) outcome_ = RowsOutcome::no_operators;
    return ops.usable;
  }

  // The probe's rows in F, in a, their operators made one after another and given back, so that
  // no more of F is held at once than its smoother and the rows: z from the estimate's operator,
  // then the smoother, applied in place with scratch for these rows alone. The same values as in
  // make_operators' areas (a row's values do not depend on the rows applied with it); false
  // (outcome_ set) when an operator cannot be formed.
  template <class F>
  bool probe_rows_alone(const int* rows, int count, ProbeRows<F>& p) {
    OperatorAreas<F>& areas = areas_.make<F>(ConfLimitsAreas::Use::probe);
    Operators<F> ops;
    std::vector<F> z(sz(n_) * sz(count));
    areas.estimate.resize(estimate_operator_size(n_, norder_));
    areas.intervals.resize(sz(n_));
    bool usable = form_estimate<F>(ops, x_, n_, norder_, areas.estimate, areas.intervals);
    if (usable) operator_inputs<F>(ops.d, rows, count, n_, norder_, w_, z, p.scale);
    give_back(areas.estimate);
    give_back(areas.intervals);
    if (usable) {
      areas.smoother.resize(smoother::state_space_smoother_size(n_, norder_));
      areas.smoother_scratch.resize(smoother::state_space_prepare_work_size(n_, norder_));
      usable =
          form_smoother<F>(ops, x_, spar_, n_, norder_, w_, areas.smoother, areas.smoother_scratch);
      give_back(areas.smoother_scratch);
    }
    if (usable) {
      areas.apply_scratch.resize(smoother::state_space_apply_work_size(n_, norder_, count));
      smoothed_rows<F>(ops.h, count, n_, norder_, w_, z, z, areas.apply_scratch, p.largest);
      p.own = std::move(z);
      p.a = p.own;
    }
    areas.release();
    if (!usable) outcome_ = RowsOutcome::no_operators;
    return usable;
  }

  // The probe rows in F and in the wider G: the largest difference of |w a| over the smaller
  // scale of the two, in units of F's rounding (NaN or a blown-up row: infinite).
  template <class F, class G>
  double difference(const ProbeRows<F>& f, const ProbeRows<G>& g, int count) const {
    using smoother::abs;
    double units = 0;
    for (int r = 0; r < count; ++r) {
      // On the smaller of the two scales: a row F got wrong from its first step (z, where the
      // interpolation system is ill-conditioned) may show a scale far below the true one.
      const double s = std::min(static_cast<double>(f.scale[r]), static_cast<double>(g.scale[r]));
      double worst = 0;
      for (int i = 0; i < n_; ++i) {
        const std::size_t at = sz(r) * sz(n_) + sz(i);
        const G d = (widened<G>(f.a[at]) - g.a[at]) * G(w_[sz(i)]);
        worst = std::max(worst, static_cast<double>(abs(d)));
      }
      const double u = worst / s / kRoundingUnit<F>;
      units = u == u && static_cast<double>(f.largest[r]) <= kSmootherGain * s
                  ? std::max(units, u)
                  : std::numeric_limits<double>::infinity();
    }
    return units;
  }

  // The probe's rows: the first, the middle one, and the two on either side of the smallest gap
  // and of the largest (where close or far-apart x make the rows the hardest); returns how many.
  int probe_rows(int* rows) const {
    int smallest = 1, largest = 1;
    for (int i = 2; i < n_; ++i) {
      const double gap = x_[sz(i)] - x_[sz(i - 1)];
      if (gap < x_[sz(smallest)] - x_[sz(smallest - 1)]) smallest = i;
      if (gap > x_[sz(largest)] - x_[sz(largest - 1)]) largest = i;
    }
    const int candidates[kProbeRows] = {0, n_ / 2, smallest - 1, smallest, largest - 1, largest};
    int count = 0;
    for (int c : candidates) {
      if (std::find(rows, rows + count, c) == rows + count) rows[count++] = c;
    }
    return count;
  }

  template <class F>
  bool wait(Tier<F>& tier, int row) {
    tier.waiting.push_back(row);
    return true;
  }

  std::span<const double> x_;
  double spar_;
  int n_, norder_;
  std::span<const double> w_;
  std::span<double> v_;
  ConfLimitsAreas& areas_;
  RowsOutcome outcome_ = RowsOutcome::formed;
  double units_ = 0;  // the probe's errors, in units of each type's rounding, with the margin
  std::vector<double> scale_, largest_;  // of each row in double, until the probe's bound holds
  Tier<double> narrow_;
  Tier<dd> middle_;
  Tier<wide> broad_;
  Tier<deep> deepest_;
  const math::Cancellation* cancel_;
};

}  // namespace

RowsOutcome column_variances(std::span<const double> x, double spar, int n, int norder,
                             std::span<const double> w, std::span<double> v, ConfLimitsAreas& areas,
                             const math::Cancellation* cancel) {
  if (n <= 0) return RowsOutcome::formed;
  if (!areas.serve(n, norder) || norder < 2 || norder > smoother::kMaxNorder ||
      n <= 2 * norder + 1 || !(spar >= 0)) {
    reject_all(v, n);
    return RowsOutcome::no_operators;
  }
  RowsOutcome outcome = RowsOutcome::formed;
  try {
    outcome = TieredRows(x, spar, n, norder, w, v, areas, cancel).all();
  } catch (...) {
    areas.release_operators();  // a cancelled step holds nothing either
    throw;
  }
  areas.release_operators();
  if (outcome != RowsOutcome::formed) reject_all(v, n);
  return outcome;
}

RowsOutcome CONFLIMITS(std::span<const double> x, double spar, int n, int norder, double cv,
                       std::span<const double> w, double t, std::span<double> hw,
                       ConfLimitsAreas& areas, math::Fault& fault) {
  if (n <= 0) return RowsOutcome::formed;
  std::fill(hw.begin(), hw.begin() + n, 0.0);
  const RowsOutcome outcome = column_variances(x, spar, n, norder, w, areas.v, areas);
  form_half_widths(areas.v, n, t, cv, hw, fault);
  return outcome;
}

}  // namespace flexfit::derivatives
