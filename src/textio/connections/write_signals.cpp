// write_signals.cpp - SIGPIPE and SIGXFSZ ignored, so failed writes reach the report.
#include "textio/connections/write_signals.h"

#include <csignal>

namespace flexfit::textio {

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace flexfit::textio
