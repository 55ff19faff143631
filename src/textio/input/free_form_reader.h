// free_form_reader.h - the free-form rules on lines from any source, refusals returned as values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "textio/connections/connections.h"

namespace flexfit::textio {

// One target of a free-form read: a 32-bit integer or a double, written only when a value is
// read for it (a null value leaves it as it was).
struct ListItem {
  ListItem(std::int32_t* target) : integer(target) {}
  ListItem(double* target) : real(target) {}
  std::int32_t* integer = nullptr;
  double* real = nullptr;
};

enum class ReadOutcome { normal, end_of_file };

// Where a free-form read takes its lines from. next_line returns false at the end of the input.
class LineSource {
 public:
  virtual bool next_line(Line& line) = 0;

 protected:
  ~LineSource() = default;
};

// How a free-form read ended: `refusal` empty and `outcome` normal or end_of_file, or `refusal`
// holding the report code of the value refused (IO-07, IO-11 or KO-06, as READLIST describes).
struct FreeFormRead {
  ReadOutcome outcome = ReadOutcome::normal;
  std::string_view refusal{};
};

// Reads values for `items` by READLIST's rules (free_form_input.h), starting on the next line of
// `lines`. The end of the input ends the read at once with end_of_file; items filled so far keep
// their new values. A refusal also leaves the items filled before it as they are.
FreeFormRead read_free_form(LineSource& lines, std::span<const ListItem> items);
FreeFormRead read_free_form(LineSource& lines, std::span<double> items);

// Converts `token`, as a whole, by the rules of a double item. False (the IO-07 refusal, value
// untouched) when it is not a double: an empty token, a blank in it, nan or inf among them.
bool free_form_double(std::string_view token, double& value);

}  // namespace flexfit::textio
