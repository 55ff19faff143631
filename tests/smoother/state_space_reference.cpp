// state_space_reference.cpp - the reference fit at one SPAR with the bands of the abscissae as
// given.
#include "state_space_reference.h"

#include <vector>

#include "smoother/penal_band.h"
#include "smoother/qty_unfold.h"
#include "smoother/rough_band.h"
#include "smoother/smooth.h"
#include "smoother/work_area.h"

namespace flexfit::smoother::testing {

template <class R>
reference::FitOf<R> exact_reference_at(std::span<const double> x, std::span<const double> w,
                                       std::span<const double> y, int norder, double spar) {
  const int n = static_cast<int>(x.size());
  const std::vector<R> xr(x.begin(), x.end()), wr(w.begin(), w.end()), yr(y.begin(), y.end());
  std::vector<R> work(static_cast<std::size_t>(smooth_work_size(n, norder)));
  ROUGHBAND<R>(n, n - norder, norder, xr, work, false);
  PENALBAND<R>(n, norder, xr, wr, work, false);
  tabulate_coefficients<R>(n, norder, xr, coefficient_region<R>(work, n, norder));
  reference::FitOf<R> f;
  f.fitted.assign(x.size(), R(0));
  f.leverages.assign(x.size(), R(0));
  f.spar = spar;
  fit_or_search<R>(n, 1, norder, xr, wr, yr, f.fitted, f.leverages, f.gcv, f.cv, f.df, f.spar,
                   static_cast<double>(n), work, 1, f.ier);
  return f;
}

template reference::FitOf<reference::Real> exact_reference_at<reference::Real>(
    std::span<const double>, std::span<const double>, std::span<const double>, int, double);
template reference::FitOf<reference::Real400> exact_reference_at<reference::Real400>(
    std::span<const double>, std::span<const double>, std::span<const double>, int, double);
template reference::FitOf<reference::Real500> exact_reference_at<reference::Real500>(
    std::span<const double>, std::span<const double>, std::span<const double>, int, double);

}  // namespace flexfit::smoother::testing
