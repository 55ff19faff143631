// yes_answer.h - the one rule by which every yes/no question of the dialogue is answered.
#pragma once

#include <span>

namespace flexfit::dialogue {

// True when the answer's first three characters (blank-filled) are exactly "yes" or exactly
// "YES"; case-sensitive, so "Yes", "y", " yes" and an empty answer are all a no.
bool is_yes(std::span<const char> answer);

}  // namespace flexfit::dialogue
