// startup_screen.cpp - the title block and the first pause.
#include "dialogue/conversation/startup_screen.h"

#include "textio/connections/connections.h"
#include "textio/output/list_output.h"

namespace flexfit::dialogue {

namespace {

// Shows the title with plain line output alone: blank lines push earlier text up, the title
// follows, and a pause holds it until more blank lines push it away.
void blank_lines(int count) {
  for (int i = 0; i < count; ++i) textio::WRITELIST(textio::kScreen, {" "});
}

}  // namespace

void show_startup_screen() {
  static constexpr const char* kTitle[] = {
      "-------------------------------------",
      "              FLEXFIT",
      " A PROGRAM FOR FORM-FREE REGRESSION",
      "AND TO ESTIMATE DERIVATIVES UP TO ORDER",
      "                10",
      "    BASED ON CUBIC-SPLINE SMOOTHERS",
      "Written by the FLEXFIT developers",
      "Contact: the FLEXFIT project's issue tracker",
      "--------------------------------------",
  };
  blank_lines(30);
  for (const char* line : kTitle) textio::WRITELIST(textio::kScreen, {line});
  textio::PAUSE("<RETURN> TO CONTINUE");
  // These lines must come after the pause; written before it, they would scroll the title away
  // unread.
  blank_lines(30);
}

}  // namespace flexfit::dialogue
