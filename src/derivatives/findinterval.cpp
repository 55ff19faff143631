// findinterval.cpp - the one remembered starting index of FINDINTERVAL.
#include "derivatives/findinterval.h"

namespace flexfit::derivatives {

int& findinterval_remembered_index() {
  static int ilo = 1;
  return ilo;
}

}  // namespace flexfit::derivatives
