// data_reader.cpp - loading the data file and preparing the merged points of one Y column.
#include "dialogue/files/data_reader.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "dialogue/state/yes_answer.h"
#include "textio/connections/connections.h"
#include "textio/connections/run_end.h"
#include "textio/input/free_form_input.h"
#include "textio/output/flexfit_layouts.h"
#include "textio/output/formatted_output.h"
#include "textio/output/list_output.h"

namespace flexfit::dialogue {

namespace {

using textio::FormItem;
using textio::ListItem;

// Neither item type has a default; a full array of placeholders is filled before use.
template <class Item, class Value, std::size_t... I>
std::array<Item, sizeof...(I)> filled(Value v, std::index_sequence<I...>) {
  // The index serves only to repeat the expression, so each slot of the array is built from the
  // same v.
  return {((void)I, Item(v))...};
}

// The targets of record i (0-based): X(i), then Y(i, 1..m).
std::span<const ListItem> record_items(DataTable& table, int i, int m,
                                       std::array<ListItem, 1 + kMaxYVariables>& items) {
  // The items hold the addresses of table cells, so a read through them stores straight into the
  // table. The returned span borrows the caller's array and must not outlive it.
  items[0] = ListItem(&table.x[i]);
  // One record's Y values lie kMaxRecords apart: for i = 4 and j = 2 the target is y[2004].
  for (int j = 0; j < m; ++j) items[1 + j] = ListItem(&table.y[j * kMaxRecords + i]);
  return std::span<const ListItem>(items.data(), 1 + m);
}

}  // namespace

void load_data_set(int y_count, DataTable& table, AnswerText& confirmation) {
  // The clamp keeps 1 + m within the item arrays: a count of -3 gives 0 and 12 gives 10.
  const int m = std::clamp(y_count, 0, kMaxYVariables);

  auto items = filled<ListItem>(&table.x[0], std::make_index_sequence<1 + kMaxYVariables>());
  table.count = 0;
  for (int i = 0; i < kMaxRecords; ++i) {
    if (textio::READLIST(textio::kDataFile, record_items(table, i, m, items), true) ==
        textio::ReadOutcome::end_of_file) {
      break;
    }
    // Raised only after the read has returned without end of file, so a record cut short leaves
    // the count at the last complete one.
    table.count = i + 1;
  }

  // A full table alone proves nothing, since a file of exactly 1000 records also ends here. Only a
  // further read tells the two apart.
  if (table.count == kMaxRecords) {
    // One more complete record means the file is cut; its values go nowhere.
    std::array<double, 1 + kMaxYVariables> spare{};
    if (textio::READLIST(textio::kDataFile, std::span<double>(spare.data(), 1 + m), true) ==
        textio::ReadOutcome::normal) {
      textio::WRITELIST(textio::kScreen, {"More than 1000 observations. Only first 1000 used"});
    }
  }

  textio::WRITEFORM(textio::kScreen, textio::kCountLayout,
                    {FormItem(table.count), "lines were read"});
  if (table.count > 0) {
    textio::WRITELIST(textio::kScreen, {"Here is the last line that was read:"});
    const int last = table.count - 1;
    // Every slot starts as the last X; slot 0 keeps it and the loop replaces slots 1 to m. With m
    // = 2 the span passes three items, so the leftover copies are not written.
    auto echo = filled<FormItem>(table.x[last], std::make_index_sequence<1 + kMaxYVariables>());
    for (int j = 0; j < m; ++j) echo[1 + j] = FormItem(table.y[j * kMaxRecords + last]);
    textio::WRITEFORM(textio::kScreen, textio::kEchoLayout,
                      std::span<const FormItem>(echo.data(), 1 + m));
  }

  textio::WRITELIST(textio::kScreen, {"Is this correct?"});
  textio::READTEXT(textio::kKeyboard, kAnswerLength, confirmation);
  if (!is_yes(confirmation)) textio::ENDRUN("Please check your input file");
}

int select_usable(int column, double missing_code, const DataTable& table,
                  std::span<double> usable_x, std::span<double> usable_y) {
  // The column is 1-based and is not checked here: column 3 starts at y[2000].
  const double* y = &table.y[(column - 1) * kMaxRecords];
  // With a missing code of -99 the threshold is -98, so -98 itself is dropped and -97.5 is kept.
  const double threshold = missing_code + 1.0;
  int kept = 0;
  for (int i = 0; i < table.count; ++i) {
    if (y[i] > threshold) {
      // kept never exceeds i, so outputs of table.count elements suffice, and X and Y stay paired
      // in file order.
      usable_x[kept] = table.x[i];
      usable_y[kept] = y[i];
      ++kept;
    }
  }
  return kept;
}

analysis::Points prepare_points(int column, double missing_code, const DataTable& table) {
  const std::size_t capacity = static_cast<std::size_t>(table.count);
  std::vector<double> x(capacity), y(capacity);
  const int m = select_usable(column, missing_code, table, x, y);
  // Cuts off the unused tail, whose zeros would otherwise enter the merge as observations at X =
  // 0.
  x.resize(static_cast<std::size_t>(m));
  y.resize(static_cast<std::size_t>(m));
  return analysis::merge_observations(std::move(x), std::move(y), {});
}

}  // namespace flexfit::dialogue
