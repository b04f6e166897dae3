#include "check_summary.h"

#include <cstdio>

#include "utf8_text.h"

namespace vesk::tool {

void print_rejected_lines(std::ostream &out, const FileResult &result) {
  if (result.rejected_lines == nullptr)
    return;
  std::string path = to_terminal_text(result.path);
  const VeskDiagnostics &list = *result.rejected_lines;
  for (std::uint64_t i = 0; i < list.count; ++i) {
    const VeskDiagnostic &d = list.items[i];
    out << path << ':' << d.line << ": " << vesk_section_name(d.section) << ": "
        << vesk_reason_name(d.reason) << '\n';
  }
}

double megabytes_per_second(const CheckTotals &totals) {
  return totals.seconds > 0 ? double(totals.bytes) / 1e6 / totals.seconds : 0.0;
}

void print_summary(std::ostream &out, const CheckTotals &t) {
  char line[160];
  auto row = [&](const char *label, unsigned long long value) {
    std::snprintf(line, sizeof line, "%-16s%llu\n", label, value);
    out << line;
  };
  row("files", t.files);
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
    std::snprintf(line, sizeof line, "%10llu  ",
                  static_cast<unsigned long long>(file.invalid_value_count));
    out << line << to_terminal_text(file.path) << '\n';
  }
}

void write_summary(JsonWriter &out, const CheckTotals &t) {
  out.begin_object();
  out.member("files", t.files);
  out.member("failed_files", t.failed_files);
  out.member("internal_errors", t.internal_errors);
  out.member("bytes", t.bytes);
  out.member("hit_objects", t.hit_objects);
  out.member("invalid_value_count", t.invalid_values);
  out.member("ignored_event_count", t.ignored_events);
  out.member("files_with_rejections", t.files_with_rejections);
  out.key("top_rejecting_files");
  out.begin_array();
  for (const RejectingFile &file : t.top_rejecting) {
    out.begin_object();
    out.member("file", to_valid_utf8(file.path));
    out.member("invalid_value_count", file.invalid_value_count);
    out.end_object();
  }
  out.end_array();
  out.member("workers", t.workers);
  out.member("seconds", t.seconds);
  out.member("megabytes_per_second", megabytes_per_second(t));
  out.end_object();
}

void write_file_result(JsonWriter &out, const FileResult &result) {
  out.begin_object();
  out.member("file", to_valid_utf8(result.path));
  if (!result.error.empty()) {
    out.member("error", to_valid_utf8(result.error));
  } else {
    out.member("bytes", result.bytes);
    out.member("hit_objects", result.hit_objects);
    out.member("invalid_value_count", result.invalid_values);
    out.member("ignored_event_count", result.ignored_events);
  }
  out.end_object();
}

} // namespace vesk::tool
