// conflimits_storage.cpp - the static instances of the interval step's storage.
#include "derivatives/conflimits_storage.h"

namespace flexfit::derivatives {

ConfLimitsStorage& conflimits_storage() {
  static ConfLimitsStorage storage{};
  return storage;
}

ConfLimitsFastStorage& conflimits_fast_storage() {
  static ConfLimitsFastStorage storage{};
  return storage;
}

}  // namespace flexfit::derivatives
