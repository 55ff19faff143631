// free_form_input.h - READLIST (free-form numbers) and READTEXT (fixed-width text answers).
#pragma once

#include <initializer_list>
#include <span>

#include "textio/connections/connections.h"
#include "textio/input/free_form_reader.h"

namespace flexfit::textio {

// Reads values for `items`, in order, starting on a fresh line of `source` (kKeyboard or
// kDataFile); whatever an earlier call left on its last line is never looked at.
// Values are separated by blanks, tabs or one comma; empty and blank lines are passed over;
// a comma or a blank after a repeat count is a null value; a slash ends the call leaving the
// remaining items as they are; r*value sets r items, r* alone leaves r items unchanged.
// Integers: optional sign and digits only. Doubles: optional sign, digits with at most one
// period, optional exponent (E, e, D or d and a signed integer, or a sign and an integer:
// 25-1 is 2.5); only the first 15 significant digits count, the 16th rounds the 15th.
// Refusals end the run through REPORTERROR: IO-07 for a token that is not the number asked
// for, an unexpected character, a repeat count below 1 or a malformed complex pair; IO-11 for
// a logical value, string or complex pair; KO-06 for an integer outside the 32-bit range.
// End of file: with `end_branch` the call returns end_of_file at once (items filled so far
// keep their new values); without it the run ends with IO-09 (detail: end of file).
ReadOutcome READLIST(Unit source, std::span<const ListItem> items, bool end_branch = false);
ReadOutcome READLIST(Unit source, std::initializer_list<ListItem> items, bool end_branch = false);
// The same for a list of doubles only (the data file record: X and the Y values).
ReadOutcome READLIST(Unit source, std::span<double> items, bool end_branch = false);

// Reads one fresh line of `source` and fills `target` (length L) from its first `w` columns,
// the line being extended with blanks: w >= L gives the last L characters of the field,
// w < L gives the field followed by L - w blanks. Characters are taken exactly as typed.
// End of file ends the run with IO-09 (detail: end of file). Always returns normal.
ReadOutcome READTEXT(Unit source, int w, std::span<char> target);

}  // namespace flexfit::textio
