// state_space_fit_deep.cpp - the state-space fit in deep, compiled once for every caller.
#include "smoother/state_space/state_space_fit.h"

namespace flexfit::smoother {

FLEXFIT_STATE_SPACE_FIT(deep);

}  // namespace flexfit::smoother
