// yes_answer.cpp - the yes rule.
#include "dialogue/state/yes_answer.h"

#include <string_view>

namespace flexfit::dialogue {

bool is_yes(std::span<const char> answer) {
  char first3[3] = {' ', ' ', ' '};
  // Stops at the shorter length, leaving blanks behind: "ye" becomes "ye " and is a no.
  for (std::size_t i = 0; i < 3 && i < answer.size(); ++i) first3[i] = answer[i];
  const std::string_view a(first3, 3);
  return a == "yes" || a == "YES";
}

}  // namespace flexfit::dialogue
