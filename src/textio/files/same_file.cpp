// same_file.cpp - name resolution as OPENFILE does it, and the device+inode comparison.
#include "textio/files/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "textio/files/file_names.h"

namespace flexfit::textio {

// Decides whether two typed names lead to one file by resolving both and comparing device and
// inode, so differing paths and links still match.
std::string resolved_file_name(std::string_view name_field) {
  return std::string(detail::resolve_file_name(name_field));
}

bool same_existing_file(std::string_view name_field_a, std::string_view name_field_b) {
  const std::string a = resolved_file_name(name_field_a);
  const std::string b = resolved_file_name(name_field_b);
  struct stat sa {};
  struct stat sb {};
  // Short-circuiting means the comparison below runs only after both structures are filled.
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace flexfit::textio
