// list_output.cpp - WRITELIST: texts as they are, doubles in 24-column fields.
#include "textio/output/list_output.h"

#include <array>
#include <cstring>

#include "textio/numbers/number_text.h"

namespace flexfit::textio {

// Fills one buffer from the left, with col as the count of columns used, and hands it to PUTLINE
// when the next piece would not fit and once at the end.
void WRITELIST(Unit destination, std::span<const ListOutItem> items) {
  std::array<char, kLineLength> record;
  int col = 0;
  auto write_record = [&] {
    PUTLINE(destination, std::string_view(record.data(), static_cast<std::size_t>(col)));
    col = 0;
  };
  for (const ListOutItem& item : items) {
    if (item.is_text) {
      for (char ch : item.text) {
        if (col == kLineLength) write_record();
        record[col++] = ch;
      }
      continue;
    }
    // A number is never split: at col 233, 233 + 24 passes 256, so those 233 columns go out first.
    if (col + kListNumberWidth > kLineLength) write_record();
    std::array<char, kListNumberWidth> text;
    int n = free_number_text(item.value, text);
    std::memset(record.data() + col, ' ', kListNumberWidth - n);
    std::memcpy(record.data() + col + (kListNumberWidth - n), text.data(), n);
    col += kListNumberWidth;
  }
  // Runs for an empty item list too, which gives an empty record.
  write_record();
}

void WRITELIST(Unit destination, std::initializer_list<ListOutItem> items) {
  WRITELIST(destination, std::span<const ListOutItem>(items.begin(), items.size()));
}

}  // namespace flexfit::textio
