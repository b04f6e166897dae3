/*
 * Formats vesk check's output: plain-text lines for rejected lines and for the summary, and JSON
 * objects for each file result and for the totals. The JSON comes from JsonField tables.
 * count_fields is one template used by both FileResult and CheckTotals, so both use the record's
 * counter names. write_summary writes the three CheckTotals tables in turn: file counts, shared
 * counts, then run fields.
 */
#include "check_summary.h"

#include <cstdio>

#include "json_fields.h"
#include "utf8_text.h"

namespace vesk::tool {

void print_rejected_lines(std::ostream &out, const FileResult &result) {
  if (result.rejected_lines == nullptr)
    return;
  // The path is converted once for the whole list. Each line reads "path:line: section: reason".
  std::string path = to_terminal_text(result.path);
  const VeskDiagnostics &list = *result.rejected_lines;
  for (std::uint64_t i = 0; i < list.count; ++i) {
    const VeskDiagnostic &d = list.items[i];
    out << path << ':' << d.line << ": " << vesk_section_name(d.section) << ": "
        << vesk_reason_name(d.reason) << '\n';
  }
}

double megabytes_per_second(const CheckTotals &totals) {
  // For example, 50,000,000 bytes in 0.5 s gives 100.0. Zero seconds yields 0 instead of dividing
  // by zero.
  return totals.seconds > 0 ? double(totals.bytes) / 1e6 / totals.seconds : 0.0;
}

void print_summary(std::ostream &out, const CheckTotals &t) {
  // Every row is formatted through this 160-byte buffer, and snprintf cuts anything longer.
  char line[160];
  auto row = [&](const char *label, unsigned long long value) {
    // The label is left-aligned in 16 columns, so the values line up in one column.
    std::snprintf(line, sizeof line, "%-16s%llu\n", label, value);
    out << line;
  };
  row("files", t.files);
  // The unreadable and internal-error rows appear only when their counts are not zero.
  if (t.failed_files != 0)
    row("unreadable", t.failed_files);
  if (t.internal_errors != 0)
    row("internal errors", t.internal_errors);
  row("bytes", t.bytes);
  row("hit objects", t.hit_objects);
  row("rejected values", t.invalid_values);
  row("ignored events", t.ignored_events);
  std::snprintf(line, sizeof line, "%-16s%.1f MB/s (%.3f s, %u workers)\n", "speed",
                megabytes_per_second(t), t.seconds, t.workers);
  out << line;
  if (t.files_with_rejections == 0)
    return;
  std::snprintf(line, sizeof line, "files with rejected values: %llu%s\n",
                static_cast<unsigned long long>(t.files_with_rejections),
                t.top_rejecting.size() < t.files_with_rejections ? " (most first)" : "");
  out << line;
  for (const RejectingFile &file : t.top_rejecting) {
    // Each count is right-aligned in 10 columns and followed by two spaces and the path.
    std::snprintf(line, sizeof line, "%10llu  ",
                  static_cast<unsigned long long>(file.invalid_value_count));
    out << line << to_terminal_text(file.path) << '\n';
  }
}

namespace {

// What a file result and the totals both count, under the names of the record's counters.
template <typename Counts>
constexpr JsonField<Counts> count_fields[] = {
    {"bytes", member<&Counts::bytes>},
    {"hit_objects", member<&Counts::hit_objects>},
    {"invalid_value_count", member<&Counts::invalid_values>},
    {"ignored_event_count", member<&Counts::ignored_events>},
};

constexpr JsonField<RejectingFile> rejecting_file_fields[] = {
    {"file", member<&RejectingFile::path>},
    {"invalid_value_count", member<&RejectingFile::invalid_value_count>},
};

void write_top_rejecting(JsonWriter &out, const CheckTotals &totals) {
  out.begin_array();
  for (const RejectingFile &file : totals.top_rejecting)
    write_object<RejectingFile>(out, file, rejecting_file_fields);
  out.end_array();
}

constexpr JsonField<CheckTotals> file_total_fields[] = {
    {"files", member<&CheckTotals::files>},
    {"failed_files", member<&CheckTotals::failed_files>},
    {"internal_errors", member<&CheckTotals::internal_errors>},
};

constexpr JsonField<CheckTotals> run_fields[] = {
    {"files_with_rejections", member<&CheckTotals::files_with_rejections>},
    {"top_rejecting_files", write_top_rejecting},
    {"workers", member<&CheckTotals::workers>},
    {"seconds", member<&CheckTotals::seconds>},
    {"megabytes_per_second",
     [](JsonWriter &out, const CheckTotals &totals) {
       // The speed is worked out at the moment of writing, since CheckTotals does not store it.
       write_value(out, megabytes_per_second(totals));
     }},
};

} // namespace

void write_summary(JsonWriter &out, const CheckTotals &totals) {
  out.begin_object();
  write_fields<CheckTotals>(out, totals, file_total_fields);
  write_fields<CheckTotals>(out, totals, count_fields<CheckTotals>);
  write_fields<CheckTotals>(out, totals, run_fields);
  out.end_object();
}

void write_file_result(JsonWriter &out, const FileResult &result) {
  out.begin_object();
  out.key("file");
  write_value(out, result.path);
  // A result with an error gets only "file" and "error". A parsed file gets "file" and the four
  // counts.
  if (!result.error.empty()) {
    out.key("error");
    write_value(out, result.error);
  } else {
    write_fields<FileResult>(out, result, count_fields<FileResult>);
  }
  out.end_object();
}

} // namespace vesk::tool
