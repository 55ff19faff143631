// search_fault.h - the error code SMOOTH returns when the SPAR search meets a domain failure.
#pragma once

#include "math/domain_functions.h"

namespace flexfit::smoother {

// The search's logarithm (of a starting SPAR over the SPAR scale) and exponential (of a trial's
// search variable) fail only on data whose bands under- or overflow, such as abscissae 1e100
// apart. The code is this base plus the fault, above every code of the validation.
inline constexpr int kSearchFaultBase = 100;

constexpr int search_fault_code(math::Fault fault) {
  return kSearchFaultBase + static_cast<int>(fault);
}

// The fault a SMOOTH code stands for; none for every other code.
constexpr math::Fault search_fault_of(int ier) {
  const int f = ier - kSearchFaultBase;
  if (f <= 0 || f > static_cast<int>(math::Fault::negative_to_fraction)) return math::Fault::none;
  return static_cast<math::Fault>(f);
}

}  // namespace flexfit::smoother
