// state_space_smoother_wide.cpp - the smoother matrix of the state-space fit in wide, prepared and
// applied, compiled once for every caller.
#include "smoother/fitted_spline/state_space_smoother.h"

namespace flexfit::smoother {

FLEXFIT_STATE_SPACE_SMOOTHER(, wide);

}  // namespace flexfit::smoother
