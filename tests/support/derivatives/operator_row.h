// operator_row.h - one row of the interval step's operator on its own, for the tests, the
// survey and the benchmarks that measure rows one at a time.
#pragma once

#include <span>

#include "derivatives/limits/operator_rows.h"

namespace flexfit::derivatives {

// One row j, as operator_rows forms it (the block's other lanes idle): into a (n values); z holds
// n values of scratch. Returns the scale and leaves the largest |w a| in largest_result.
template <class F>
F operator_row(const Operators<F>& ops, int j, int n, int norder, std::span<const double> w,
               std::span<F> z, std::span<F> a, std::span<F> scratch, F& largest_result) {
  F scale = 0;
  operator_rows<F>(ops, &j, 1, n, norder, w, z, a, scratch, &scale, &largest_result);
  return scale;
}

}  // namespace flexfit::derivatives
