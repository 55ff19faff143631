// file_names.h - how a typed file name becomes the name that is opened.
#pragma once

#include <string_view>

namespace flexfit::textio::detail {

// The name field without its leading and trailing blanks.
std::string_view trim_blanks(std::string_view name_field);

// The program's own prefix of a variable that redirects a typed file name. Only such a variable
// redirects: every process carries SHELL, HOME, PATH and the like, and ordinary words typed as
// file names must not lead to the files those name.
inline constexpr std::string_view kRedirectPrefix = "FLEXFIT_";

// The value of the environment variable named kRedirectPrefix followed by `name`, compared
// without regard to case, or nullptr. A variable whose name matches exactly wins over one that
// differs only in case; among those differing in case the first in the environment wins. An
// empty name has none.
const char* environment_value(std::string_view name);

// The name OPENFILE opens for `name_field`: trimmed, then the value of FLEXFIT_<name> when
// environment_value finds one. The view points into name_field or into the environment.
std::string_view resolve_file_name(std::string_view name_field);

}  // namespace flexfit::textio::detail
