// state_space_reference.h - the reference fit at one SPAR with the bands of the abscissae as given.
#pragma once

#include <span>

#include "reference_chain.h"

namespace flexfit::smoother::testing {

// reference::smooth_at with method 1, except that the bands are always built for the abscissae
// as they are: SMOOTH's equal-spacing shortcut takes gaps within range * 1e-7 of the mean as
// equal, which moves the fit of nearly equal gaps far more than the bounds allow.
template <class R>
reference::FitOf<R> exact_reference_at(std::span<const double> x, std::span<const double> w,
                                       std::span<const double> y, int norder, double spar);

}  // namespace flexfit::smoother::testing
