// state_space_fit_double.cpp - the state-space fit in double, compiled once for every caller.
#include "smoother/state_space/state_space_fit.h"

namespace flexfit::smoother {

FLEXFIT_STATE_SPACE_FIT(double);

}  // namespace flexfit::smoother
