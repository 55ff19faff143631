// startup_screen.h - the title block and the first pause.
#pragma once

namespace flexfit::dialogue {

// Clears the console with 30 one-blank lines, writes the title block, pauses with
// "<RETURN> TO CONTINUE" and writes 30 one-blank lines again.
void show_startup_screen();

}  // namespace flexfit::dialogue
