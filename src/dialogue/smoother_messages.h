// smoother_messages.h - the line the dialogue writes for each error code of the smoother.
#pragma once

#include <optional>
#include <string_view>

namespace flexfit::dialogue {

// The message for smoother error code `ier`: codes 1..7 name the refused request, every
// negative code a singular system; 0 and unlisted positive codes (a domain failure of the
// search among them, which the dialogue reports instead) have no line.
std::optional<std::string_view> smoother_message(int ier);

}  // namespace flexfit::dialogue
