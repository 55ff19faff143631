// conflimits_seed.h - the interval step as the seed made it in double: the benchmarks' baseline.
#pragma once

#include <span>

namespace flexfit::derivatives {

// The variance factors v[i] = sum over j of A(i, j)^2 w(j) as the seed's interval step formed
// them in double: one method-2 search of the seed's smoother aimed at df (every unit column's
// search is that one), then each unit column through the factor of its SPAR (QTY, LDLSOLVE,
// UNFOLD) and, for norder > 2, FITDERIV in double. df: in the target, out the DF reached.
// NaN everywhere when the search or a derivative estimate is refused.
void seed_column_variances(std::span<const double> x, double& df, int n, int norder,
                           std::span<const double> w, std::span<double> v);

}  // namespace flexfit::derivatives
