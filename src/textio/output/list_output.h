// list_output.h - WRITELIST: free-form records of texts and 24-column number fields.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "textio/connections/connections.h"

namespace flexfit::textio {

// One item of WRITELIST: a text (trailing blanks are part of it) or a double.
struct ListOutItem {
  ListOutItem(std::string_view t) : text(t), is_text(true) {}
  ListOutItem(const char* t) : text(t), is_text(true) {}
  ListOutItem(const std::string& t) : text(t), is_text(true) {}
  ListOutItem(double v) : value(v) {}
  std::string_view text;
  double value = 0.0;
  bool is_text = false;
};

// Width of the field of a double in a free-form record.
inline constexpr int kListNumberWidth = 24;

// Writes one record to `destination` (more when the items do not fit in 256 columns): texts
// as they are, each double right-aligned in 24 columns, nothing between items. A text that
// reaches column 256 continues on a new record; a number field that does not fit starts one.
void WRITELIST(Unit destination, std::span<const ListOutItem> items);
void WRITELIST(Unit destination, std::initializer_list<ListOutItem> items);

}  // namespace flexfit::textio
