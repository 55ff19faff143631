// spline_states.cpp - the fitted spline's states and standard errors, compiled once for every
// caller.
#include "smoother/fitted_spline/spline_states.h"

namespace flexfit::smoother {

// Checks the sizes and scales, then hands the work to the filter code instantiated for order m.
// ier is written only on failure, so it must be 0 on entry for a 0 afterwards to mean success.
void spline_states(int n, int m, std::span<const double> x, std::span<const double> w,
                   std::span<const double> y, double spar, int k, std::span<const double> at,
                   std::span<double> data_states, std::span<double> data_se_bayes,
                   std::span<double> data_se_sampling, std::span<double> at_states,
                   std::span<double> at_se_bayes, std::span<double> at_se_sampling,
                   std::span<double> work, int& ier) {
  const std::size_t nn = static_cast<std::size_t>(n), ne = at.size();
  const bool with_data = !data_states.empty();
  // The layout is read off the span sizes, data_states deciding when present: with n = 100 and m =
  // 3, 100 values mean derivative k alone and 300 mean all three states; at_states must then
  // follow the same layout.
  const std::size_t per = (with_data ? data_states.size() == nn : at_states.size() == ne)
                              ? 1
                              : static_cast<std::size_t>(m);
  const std::size_t data_size = with_data ? nn : 0;
  if (m < 2 || m > 10 || n < m || k < 0 || k >= m || data_states.size() != data_size * per ||
      at_states.size() != ne * per || data_se_bayes.size() != data_size ||
      data_se_sampling.size() != data_size || (!at_se_bayes.empty() && at_se_bayes.size() != ne) ||
      (!at_se_sampling.empty() && at_se_sampling.size() != ne)) {
    ier = 4;
    return;
  }
  // Written as a negation so that a NaN spar is refused too.
  if (!(spar > 0)) {
    ier = 1;
    return;
  }
  const StateSpaceScales<double> scales = state_space_scales<double>(n, m, x, w, spar);
  // The filters divide by kappa, so a positive spar whose kappa comes out as zero, infinite or NaN
  // stops here.
  if (!(scales.kappa > 0) || !is_finite(scales.kappa)) {
    ier = 1;
    return;
  }
  // Turns the run-time m into the compile-time M that sizes the fixed arrays.
  with_order(m, [&](auto order) {
    spline_states_detail::states<decltype(order)::value>(n, x, w, y, scales, k, at, data_states,
                                                         data_se_bayes, data_se_sampling, at_states,
                                                         at_se_bayes, at_se_sampling, work, ier);
  });
}

}  // namespace flexfit::smoother
