// state_space_smoother_deep.cpp - the smoother matrix of the state-space fit in deep, prepared and
// applied, compiled once for every caller.
#include "smoother/fitted_spline/state_space_smoother.h"

namespace flexfit::smoother {

FLEXFIT_STATE_SPACE_SMOOTHER(, deep);

}  // namespace flexfit::smoother
