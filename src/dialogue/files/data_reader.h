// data_reader.h - the data set: loading it once per run, preparing its points per analysis.
#pragma once

#include <span>

#include "analysis/points.h"
#include "dialogue/state/program_state.h"

namespace flexfit::dialogue {

// Loading. From the data file already connected (OPENFILE on the data-file connection), reads
// up to 1000 records of X and `y_count` Y values each (a negative count reads X alone) into `table`
// (which must hold zeros: values a record leaves unread stay 0), and sets table.count to the
// number of complete records. A record cut off by the end of the file is not counted.
// Writes the capacity line when a further complete record follows the thousandth, the count
// line, and (when at least one record was read) "Here is the last line that was read:" with
// the echo of the last record. Then asks "Is this correct?" into `confirmation`; anything but a
// yes ends the run with "Please check your input file". Unreadable records and files end the
// run through the text layer's error report.
void load_data_set(int y_count, DataTable& table, AnswerText& confirmation);

// Selection. For records 1..table.count in file order, keeps those whose value in Y column
// `column` (1-based, 1..10) is strictly greater than missing_code + 1, copying X and that Y
// into usable_x / usable_y (capacity table.count each). Returns the number kept, M.
int select_usable(int column, double missing_code, const DataTable& table,
                  std::span<double> usable_x, std::span<double> usable_y);

// Preparation. Selection, then the analysis layer's merge (SORTXY, MERGETIES) into points;
// none when nothing is usable.
analysis::Points prepare_points(int column, double missing_code, const DataTable& table);

}  // namespace flexfit::dialogue
