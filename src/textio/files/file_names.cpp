// file_names.cpp - trimming a typed file name and its redirection by FLEXFIT_<name>.
#include "textio/files/file_names.h"

#include <cstring>

// Trims the typed name, searches the environment for the prefix followed by that name, and falls
// back to the trimmed name when nothing matches. No step copies characters, so a result is valid
// only while the field or environment behind it is unchanged.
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

// Whether `var` is kRedirectPrefix followed by `name`: exactly, or without regard to case.
bool names_prefixed(std::string_view var, std::string_view name, bool exactly) {
  // With equal lengths both substr calls stay in range; for the name DATA only variables of 8 + 4
  // = 12 characters go further.
  if (var.size() != kRedirectPrefix.size() + name.size()) return false;
  const std::string_view head = var.substr(0, kRedirectPrefix.size());
  const std::string_view tail = var.substr(kRedirectPrefix.size());
  if (exactly) return head == kRedirectPrefix && tail == name;
  return equal_ignoring_case(head, kRedirectPrefix) && equal_ignoring_case(tail, name);
}

}  // namespace

std::string_view trim_blanks(std::string_view name_field) {
  const std::size_t first = name_field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = name_field.find_last_not_of(' ');
  return name_field.substr(first, last - first + 1);
}

const char* environment_value(std::string_view name) {
  // Without this check an empty name would match a variable called just FLEXFIT_.
  if (name.empty()) return nullptr;
  const char* found = nullptr;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    // The first equals sign ends the name, so a value may contain others.
    const char* eq = std::strchr(*entry, '=');
    if (eq == nullptr) continue;
    const std::string_view var(*entry, static_cast<std::size_t>(eq - *entry));
    if (names_prefixed(var, name, true)) return eq + 1;
    if (found == nullptr && names_prefixed(var, name, false)) found = eq + 1;
  }
  return found;
}

std::string_view resolve_file_name(std::string_view name_field) {
  const std::string_view name = trim_blanks(name_field);
  const char* value = environment_value(name);
  // A variable set to nothing still counts as found and gives an empty name.
  return value != nullptr ? std::string_view(value) : name;
}

}  // namespace flexfit::textio::detail
