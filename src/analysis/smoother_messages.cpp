// smoother_messages.cpp - the table of smoother error messages.
#include "analysis/smoother_messages.h"

namespace flexfit::analysis {

// Maps a smoother error code to fixed text with one switch. The views refer to string literals, so
// they stay valid for the whole run and callers need not copy them.
std::optional<std::string_view> smoother_message(int ier) {
  switch (ier) {
    case 1:
      return "Nobs < 2*NORDER + 1";
    case 2:
      return "NORDER < 2 or NORDER > 10";
    case 3:
      return "NVAR < 1";
    case 4:
      return "SPAR < 0";
    case 5:
      return "X not strictly increasing";
    case 6:
      return "W contains nonpositive values";
    case 7:
      return "Arrays too small for Nobs and NORDER";
    default:
      if (ier < 0) return "Singularity error in solving equations";
      return std::nullopt;
  }
}

}  // namespace flexfit::analysis
