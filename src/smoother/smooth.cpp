// smooth.cpp - SMOOTH: validation, the bands, each fit by the formulation that serves its SPAR,
// the search over t, and the final fit in wide or deep where the derivative step needs it.
#include "smoother/smooth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "smoother/formulation.h"

namespace flexfit::smoother {
namespace {

std::size_t sz(int v) {
  return static_cast<std::size_t>(v);
}

// The coefficient table of QTY and UNFOLD in work, once the difference table is built: its rows
// are the table's unless one DIVDIFF served them all (equal spacing).
void coefficient_table(int n, int m, std::span<const double> x, std::span<double> work,
                       bool equal_spacing) {
  if (equal_spacing) {
    tabulate_coefficients<double>(n, m, x, coefficient_region(work, n, m));
  } else {
    coefficients_from_table<double>(n, m, table_region(std::span<const double>(work), n, m),
                                    coefficient_region(work, n, m));
  }
}

// What one SMOOTH call fits: its data, outputs and storage.
struct Call {
  int n, nvar, m;
  std::span<const double> x, w, y;
  std::span<double> fitted, leverages;
  double &gcv, &cv, &df;
  std::span<double> work;
  const SmoothArea& area;
  double reinsch_limit;      // the largest SPAR the Reinsch form serves
  double polynomial_spar;    // SPAR(t = 20): the polynomial limit to the last bit
  double data_spar;          // SPAR(t = -20): the data themselves to the last bit
  double wide_from_spar;     // SPAR(2): from there on, at high orders, the fit in wide too
  double wide_reinsch_spar;  // SPAR(3): up to there the fit in wide by the Reinsch form
  double deep_from_spar;     // past it, at the highest orders, the fit in deep instead
  bool equal_spacing;
};

// One fit at spar in double, by the formulation that serves it; ier as SMOOTHFIT sets it. The
// Reinsch form refused (a pivot <= 0) is made in the state-space form. Past t = 20 (far past any
// end of the search's grid) the fit is the least-squares polynomial to the last bit, and the
// state-space form makes it at SPAR(20), where its interval weights stay finite for any scale
// of the data. The state-space form refuses what it cannot represent (an overflow, or responses
// whose fit is not finite); the Reinsch form then gives what it can: NaN results for responses
// that are not finite, as it always has, or the code of its own refusal. A SPAR above 0 but
// below SPAR(-20) (r 2^-488) is fitted at SPAR(-20): the fit is the data to the last bit there
// too, where one at a SPAR near the smallest doubles would round its residuals, and with them
// CV, in subnormal numbers.
void fit_at(const Call& c, double spar, int& ier) {
  if (spar > 0 && spar < c.data_spar) spar = c.data_spar;
  int reinsch_ier = 0;
  if (spar <= c.reinsch_limit) {
    SMOOTHFIT<double, true>(c.n, c.nvar, c.m, c.x, c.w, c.y, c.fitted, c.leverages, c.gcv, c.cv,
                            c.df, spar, c.work, reinsch_ier);
    if (reinsch_ier == 0) return;
  }
  int state_ier = 0;
  state_space_fit<double>(c.n, c.nvar, c.m, c.x, c.w, c.y, std::min(spar, c.polynomial_spar),
                          c.fitted, c.leverages, c.gcv, c.cv, c.df, c.area.state_space, state_ier);
  if (state_ier == 0) return;
  if (reinsch_ier == 0) {
    SMOOTHFIT<double, true>(c.n, c.nvar, c.m, c.x, c.w, c.y, c.fitted, c.leverages, c.gcv, c.cv,
                            c.df, spar, c.work, reinsch_ier);
  }
  ier = reinsch_ier;
}

// The search of methods 2 to 4 from the SPAR passed in (0: the default start), target DF df;
// report, when given, says how it ended.
void search(const Call& c, int method, double& spar, int& ier, SearchReport* report) {
  const double scale = spar_scale<double>(c.n, c.m, std::span<const double>(c.work));
  const double target = c.df;
  math::Fault start_fault = math::Fault::none;
  const double t0 = spar <= 0 ? kDefaultStart : search_variable_of(spar, scale, start_fault);
  if (start_fault != math::Fault::none) {
    // As the first range's search: the start's failure shows at its first trial.
    math::Fault ignored = math::Fault::none;
    spar = spar_of_search_variable(t0, scale, ignored);
    ier = search_fault_code(start_fault);
    return;
  }
  const auto trial = [&](double t) {
    if (c.area.cancel != nullptr) c.area.cancel->check();
    math::Fault fault = math::Fault::none;
    spar = spar_of_search_variable(t, scale, fault);
    // An infinite scale (bands that under- or overflow) gives no SPAR to fit at.
    if (fault == math::Fault::none && !std::isfinite(spar)) fault = math::Fault::beyond_range;
    if (fault != math::Fault::none) {
      ier = search_fault_code(fault);
      return SearchTrial{false, 0, 0};
    }
    ier = 0;  // a failure past the first stage is absorbed: the next fit starts afresh
    fit_at(c, spar, ier);
    if (ier != 0) return SearchTrial{false, 0, 0};
    const double criterion = method == 2   ? (target - c.df) * (target - c.df)
                             : method == 3 ? c.gcv
                                           : c.cv;
    return SearchTrial{true, criterion, c.df};
  };
  const SearchOutcome outcome = extended_search(c.n, c.m, t0, kSearchTolerance, trial);
  if (report == nullptr || outcome.failed) return;
  report->end = outcome.end;
  report->other_count = outcome.other_count;
  for (int i = 0; i < outcome.other_count; ++i) {
    const LineMinimum& o = outcome.other[static_cast<std::size_t>(i)];
    math::Fault fault = math::Fault::none;  // every t of the line maps to a finite SPAR
    report->other[static_cast<std::size_t>(i)] =
        ReportedMinimum{o.df, o.criterion, spar_of_search_variable(o.t, scale, fault)};
  }
}

// The returned fit made again in wide, from the double entry values, its results rounded into
// the outputs; the area keeps them unrounded. Up to t = 3 by the Reinsch form: R from the double
// roughness band (its rounding is harmless), Q, the penalty band and everything after them in
// wide; beyond by the state-space form. Left as it is when the wide fit cannot be made.
void fit_in_wide(const Call& c, double spar) {
  const WideRegions g = wide_regions(c.n, c.m, c.nvar);
  const std::size_t ny = sz(c.n) * sz(c.nvar);
  const std::span<wide> area = c.area.wide_area;
  const std::span<wide> x = area.subspan(g.x, sz(c.n));
  const std::span<wide> w = area.subspan(g.w, sz(c.n));
  const std::span<wide> y = area.subspan(g.y, ny);
  const std::span<wide> fitted = area.subspan(g.fitted, ny);
  const std::span<wide> leverages = area.subspan(g.leverages, sz(c.n));
  const std::span<wide> work = area.subspan(g.work, g.end - g.work);
  const auto widen = [](double v) { return static_cast<wide>(v); };
  std::transform(c.x.begin(), c.x.begin() + c.n, x.begin(), widen);
  wide gcv = 0, cv = 0, df = 0;
  int ier = 0;
  if (spar <= c.wide_reinsch_spar) {
    std::transform(c.w.begin(), c.w.begin() + c.n, w.begin(), widen);
    std::transform(c.y.begin(), c.y.begin() + static_cast<std::ptrdiff_t>(ny), y.begin(), widen);
    const std::span<const double> rough = rough_region(std::span<const double>(c.work), c.n, c.m);
    std::transform(rough.begin(), rough.end(), rough_region(work, c.n, c.m).begin(), widen);
    PENALBAND<wide>(c.n, c.m, x, w, work, c.equal_spacing);
    tabulate_coefficients<wide>(c.n, c.m, x, coefficient_region(work, c.n, c.m));
    SMOOTHFIT<wide>(c.n, c.nvar, c.m, x, w, y, fitted, leverages, gcv, cv, df,
                    static_cast<wide>(spar), work, ier);
  } else {
    state_space_fit<wide>(c.n, c.nvar, c.m, c.x, c.w, c.y, std::min(spar, c.polynomial_spar),
                          fitted, leverages, gcv, cv, df, work, ier);
  }
  if (ier != 0) return;
  std::transform(fitted.begin(), fitted.end(), c.fitted.begin(),
                 [](wide v) { return static_cast<double>(v); });
  std::transform(leverages.begin(), leverages.end(), c.leverages.begin(),
                 [](wide v) { return static_cast<double>(v); });
  c.gcv = static_cast<double>(gcv);
  c.cv = static_cast<double>(cv);
  c.df = static_cast<double>(df);
  c.area.mark = {kHoldsWideFit, c.n, c.nvar, c.m};
}

// The returned fit made again in deep by the state-space form, its results rounded into the
// outputs; the area keeps them unrounded. Left as it is when the deep fit cannot be made.
void fit_in_deep(const Call& c, double spar) {
  const DeepRegions g = deep_regions(c.n, c.m, c.nvar);
  const std::size_t ny = sz(c.n) * sz(c.nvar);
  const std::span<deep> area = c.area.deep_area;
  const std::span<deep> fitted = area.subspan(g.fitted, ny);
  const std::span<deep> leverages = area.subspan(g.leverages, sz(c.n));
  std::copy(c.x.begin(), c.x.begin() + c.n, area.begin() + static_cast<std::ptrdiff_t>(g.x));
  deep gcv = 0, cv = 0, df = 0;
  int ier = 0;
  state_space_fit<deep>(c.n, c.nvar, c.m, c.x, c.w, c.y, std::min(spar, c.polynomial_spar), fitted,
                        leverages, gcv, cv, df, area.subspan(g.work, g.end - g.work), ier);
  if (ier != 0) return;
  const auto narrow = [](const deep& v) { return static_cast<double>(v); };
  std::transform(fitted.begin(), fitted.end(), c.fitted.begin(), narrow);
  std::transform(leverages.begin(), leverages.end(), c.leverages.begin(), narrow);
  c.gcv = narrow(gcv);
  c.cv = narrow(cv);
  c.df = narrow(df);
  c.area.mark = {kHoldsDeepFit, c.n, c.nvar, c.m};
}

}  // namespace

void SMOOTH(int n, int nvar, int norder, std::span<const double> x, std::span<const double> w,
            std::span<const double> y, std::span<double> fitted, std::span<double> leverages,
            double& gcv, double& cv, double& df, double& spar, double largest_df,
            std::span<double> work, int method, int reuse, int& ier, const SmoothArea& area,
            SearchReport* report) {
  const int m = norder;
  if (report != nullptr) *report = SearchReport{};
  // The mark speaks of this call from here on, even when it is refused.
  area.mark = {0, 0, 0, 0};
  const bool deep_asked = area.at_least == kHoldsDeepFit;
  const bool wide_asked = area.at_least == kHoldsWideFit;
  const bool wide_needed = needs_wide_fit(m) || wide_asked;
  const bool deep_needed = needs_deep_fit(m) || deep_asked;
  const bool spans_fit = area.state_space.size() >= state_space_work_size(n, nvar, m) &&
                         (!wide_needed || area.wide_area.size() >= smooth_wide_size(n, m, nvar)) &&
                         (!deep_needed || area.deep_area.size() >= smooth_deep_size(n, m, nvar));
  validate_smooth(n, nvar, m, x, w, y, fitted, leverages, work, spans_fit, spar, ier);
  if (ier != 0) return;
  const bool equal_spacing = exactly_equal_spacing(n, x);
  if (reuse == 0) {
    ROUGHBAND<double>(n, n - m, m, x, work, equal_spacing);
    PENALBAND<double>(n, m, x, w, work, equal_spacing);
  }
  coefficient_table(n, m, x, work, equal_spacing);
  const double scale = spar_scale<double>(n, m, std::span<const double>(work));
  math::Fault fault = math::Fault::none;  // e^(K 118): in range
  const Call c{n,
               nvar,
               m,
               x,
               w,
               y,
               fitted.first(sz(n) * sz(nvar)),
               leverages.first(sz(n)),
               gcv,
               cv,
               df,
               work,
               area,
               reinsch_limit_spar(scale),
               spar_of_search_variable(kLineLast, scale, fault),
               spar_of_search_variable(-kLineLast, scale, fault),
               spar_of_search_variable(kWideFromT, scale, fault),
               spar_of_search_variable(kWideReinschUpToT, scale, fault),
               spar_of_search_variable(kDeepFromT, scale, fault),
               equal_spacing};

  if (method == 1) {
    fit_at(c, spar, ier);
  } else {
    search(c, method, spar, ier, report);
  }
  // DF cap: a second search aimed at the largest DF allowed, started from the first's SPAR.
  if (ier == 0 && (method == 3 || method == 4) && df > largest_df) {
    df = largest_df;
    search(c, 2, spar, ier, report);
  }
  if (ier == 0 && area.cancel != nullptr) area.cancel->check();
  if (ier == 0 && deep_needed && (spar > c.deep_from_spar || deep_asked)) {
    fit_in_deep(c, spar);
  } else if (ier == 0 && wide_needed && (spar > c.wide_from_spar || wide_asked)) {
    fit_in_wide(c, spar);
  }
}

}  // namespace flexfit::smoother
