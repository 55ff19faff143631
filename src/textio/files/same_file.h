// same_file.h - whether two typed file names lead OPENFILE to one and the same file.
#pragma once

#include <string>
#include <string_view>

namespace flexfit::textio {

// The name OPENFILE opens for the name field: leading and trailing blanks removed, then
// replaced by the value of the environment variable FLEXFIT_<name>, compared without regard to
// case (one matching exactly wins; else the first such variable of the environment).
std::string resolved_file_name(std::string_view name_field);

// True when both name fields resolve to files that exist and are the same file (same device
// and inode, after following links). False when either does not exist or cannot be examined.
// Touches no connection and opens nothing.
bool same_existing_file(std::string_view name_field_a, std::string_view name_field_b);

}  // namespace flexfit::textio
