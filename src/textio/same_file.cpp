// same_file.cpp - name resolution as OPENFILE does it, and the device+inode comparison.
#include "textio/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

// Strips the blanks around a name field, replaces the name by the value of an environment variable
// so called, if there is one, and compares two such results through stat.
extern char** environ;

namespace flexfit::textio {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // become.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string resolved_file_name(std::string_view name_field) {
  const auto first = name_field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = name_field.find_last_not_of(' ');
  const std::string_view name = name_field.substr(first, last - first + 1);
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const auto eq = entry.find('=');
    // The first match in environ order wins: with Data=/tmp/a, the field " DATA " gives /tmp/a,
    // which is not looked up again.
    if (eq != std::string_view::npos && equal_ignoring_case(entry.substr(0, eq), name)) {
      return std::string(entry.substr(eq + 1));
    }
  }
  return std::string(name);
}

bool same_existing_file(std::string_view name_field_a, std::string_view name_field_b) {
  const std::string a = resolved_file_name(name_field_a);
  const std::string b = resolved_file_name(name_field_b);
  struct stat sa {};
  struct stat sb {};
  // False also covers a blank field and a file that does not exist yet.
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) {
    return false;
  }
  // Inode numbers are unique only within one device; hard and symbolic links to a file compare
  // equal.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace flexfit::textio
