// file_names.cpp - trimming a typed file name and its environment-variable redirection.
#include "textio/file_names.h"

#include <cstring>

// Turns a typed name field into the name to open: blanks are trimmed, the rest is looked up in the
// process environment, and the value of a matching variable replaces the name. The resulting views
// own nothing and point into the caller's field or the environment, so they last only as long as
// that storage.
extern char** environ;

namespace flexfit::textio::detail {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view trim_blanks(std::string_view name_field) {
  const std::size_t first = name_field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = name_field.find_last_not_of(' ');
  return name_field.substr(first, last - first + 1);
}

const char* environment_value(std::string_view name) {
  if (name.empty()) return nullptr;
  const char* found = nullptr;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* eq = std::strchr(*entry, '=');
    if (eq == nullptr) continue;
    const std::string_view var(*entry, static_cast<std::size_t>(eq - *entry));
    if (var == name) return eq + 1;
    // A match differing in case is only remembered while the scan goes on, so a later exact match
    // still wins.
    if (found == nullptr && equal_ignoring_case(var, name)) found = eq + 1;
  }
  return found;
}

std::string_view resolve_file_name(std::string_view name_field) {
  const std::string_view name = trim_blanks(name_field);
  const char* value = environment_value(name);
  return value != nullptr ? std::string_view(value) : name;
}

}  // namespace flexfit::textio::detail
