// The end of vesk check: totals as text for people, or as JSON for scripts.
#pragma once

#include <ostream>

#include "check_runner.h"
#include "json_writer.h"

namespace vesk::tool {

void print_summary(std::ostream &out, const CheckTotals &totals);

// The summary as one JSON object (the README's "JSON of vesk check --json").
void write_summary(JsonWriter &out, const CheckTotals &totals);

// One input as one JSON object (--json-lines): its path and either its counts or its error.
void write_file_result(JsonWriter &out, const FileResult &result);

// The rejected lines of one file (--lines), one per line as compilers print their
// diagnostics: "path:line: section: reason".
void print_rejected_lines(std::ostream &out, const FileResult &result);

// Megabytes (10^6 bytes) per second of wall time; 0 when too fast to measure.
double megabytes_per_second(const CheckTotals &totals);

} // namespace vesk::tool
