// state_space_fit_wide.cpp - the state-space fit in wide, compiled once for every caller.
#include "smoother/state_space/state_space_fit.h"

namespace flexfit::smoother {

FLEXFIT_STATE_SPACE_FIT(wide);

}  // namespace flexfit::smoother
