// smoother_messages.h - the message of each error code of the smoother: the line the program
// writes, and the text of the library's error.
#pragma once

#include <optional>
#include <string_view>

namespace flexfit::analysis {

// The message for smoother error code `ier`: codes 1..7 name the refused request, every
// negative code a singular system; 0 and unlisted positive codes (a domain failure of the
// search among them, which has its report instead) have none.
std::optional<std::string_view> smoother_message(int ier);

}  // namespace flexfit::analysis
