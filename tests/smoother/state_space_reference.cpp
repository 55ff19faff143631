// state_space_reference.cpp - the reference fit at one SPAR with the bands of the abscissae as
// given.
#include "state_space_reference.h"

#include <vector>

#include "numeric/work_area.h"
#include "smoother/band/penal_band.h"
#include "smoother/band/qty_unfold.h"
#include "smoother/band/rough_band.h"
#include "smoother/smooth.h"

namespace flexfit::smoother::testing {

// Forwards the data to reference::smooth_at in the number type R and returns its fit with the
// error code untested, so a caller looks at ier before using the values. The body stands here and
// not in the header, so it links just for the types instantiated below.
template <class R>
reference::FitOf<R> exact_reference_at(std::span<const double> x, std::span<const double> w,
                                       std::span<const double> y, int norder, double spar) {
  // The 1 is the method: the fit is made at the given spar, with no search.
  return reference::smooth_at<R>(x, w, y, norder, 1, spar, 0);
}

// Another R needs its own line here, or its callers compile but fail to link.
template reference::FitOf<reference::Real> exact_reference_at<reference::Real>(
    std::span<const double>, std::span<const double>, std::span<const double>, int, double);
template reference::FitOf<reference::Real400> exact_reference_at<reference::Real400>(
    std::span<const double>, std::span<const double>, std::span<const double>, int, double);
template reference::FitOf<reference::Real500> exact_reference_at<reference::Real500>(
    std::span<const double>, std::span<const double>, std::span<const double>, int, double);

}  // namespace flexfit::smoother::testing
