// Line diagnostics: every line the engine rejected, with its number, section and reason class,
// however the lines end.

#include "host/host_support.h"

namespace vesk::test {
namespace {

// Deleter that frees the list through vesk_diagnose's own free function, including when an
// expectation fails first.
struct DiagnosticsFree {
  void operator()(VeskDiagnostics *list) const { vesk_diagnostics_free(list); }
};
using DiagnosticsPtr = std::unique_ptr<VeskDiagnostics, DiagnosticsFree>;

// Runs vesk_diagnose with the shared engine. A failing status is recorded with the library's
// message, and whatever list pointer the call left is wrapped so it is freed.
DiagnosticsPtr diagnose(const VeskBeatmap &beatmap, bool include_ignored_events) {
  VeskDiagnostics *list = nullptr;
  VeskError error;
  EXPECT_EQ(vesk_diagnose(&best_engine(), &beatmap, include_ignored_events, &list, &error), VESK_OK)
      << error.message;
  return DiagnosticsPtr(list);
}

// "line section reason" for each diagnostic.
std::vector<std::string> described(const VeskDiagnostics &list) {
  std::vector<std::string> lines;
  // Builds one "line section reason" string per item in list order, for example "4 General bad
  // value", so a whole run compares as one vector.
  for (std::uint64_t i = 0; i < list.count; ++i) {
    const VeskDiagnostic &d = list.items[i];
    lines.push_back(std::to_string(d.line) + " " + vesk_section_name(d.section) + " " +
                    vesk_reason_name(d.reason));
  }
  return lines;
}

// fixtures/diagnostics.qel holds one rejected line of each kind; line 6 has no ':' and the
// engine passes over it without counting, so it is no diagnostic either.
const std::vector<std::string> expected_rejections = {
    "4 General bad value",          "5 General out of range",     "7 General out of range",
    "10 Events bad number",         "11 Events bad shape",        "16 TimingPoints bad shape",
    "17 TimingPoints out of range", "18 TimingPoints bad number", "22 Colours out of range",
    "23 Colours bad shape",         "27 HitObjects bad number",   "28 HitObjects bad shape",
    "29 HitObjects out of range",   "30 HitObjects bad shape",
};

TEST(LineDiagnostics, NameEachRejectedLineAndWhy) {
  BeatmapPtr beatmap = parse_fixture("diagnostics.qel");
  DiagnosticsPtr list = diagnose(*beatmap, false);
  EXPECT_EQ(described(*list), expected_rejections);
  // Without ignored events, the diagnostics and the record's invalid_value_count must agree on how
  // many lines were rejected.
  EXPECT_EQ(list->count, std::uint64_t(beatmap->record.invalid_value_count));
  const VeskDiagnostic &first = list->items[0];
  EXPECT_EQ(std::string(beatmap->input + first.offset, first.length), "AudioLeadIn: soon");
}

TEST(LineDiagnostics, IgnoredEventsOnlyWhenAskedFor) {
  BeatmapPtr beatmap = parse_fixture("diagnostics.qel");
  DiagnosticsPtr list = diagnose(*beatmap, true);
  std::vector<std::string> lines = described(*list);
  // Asking for ignored events adds exactly one item.
  ASSERT_EQ(lines.size(), expected_rejections.size() + 1);
  EXPECT_EQ(lines[5], "12 Events unknown event");
}

TEST(LineDiagnostics, LineNumbersCountEveryKindOfLineEnd) {
  BeatmapPtr lf = parse_fixture("diagnostics.qel");
  // Copies the LF text so that each '\n' can be swapped for CR LF or a lone CR. The line numbers
  // must not move.
  std::string text(lf->input, lf->input_length);
  for (const char *line_end : {"\r\n", "\r"}) {
    SCOPED_TRACE(line_end == std::string("\r") ? "CR" : "CR LF");
    std::string converted;
    for (char byte : text)
      converted += byte == '\n' ? std::string(line_end) : std::string(1, byte);
    BeatmapPtr beatmap =
        parse_text("\xEF\xBB\xBF" + converted); // a byte-order mark changes nothing
    EXPECT_EQ(described(*diagnose(*beatmap, false)), expected_rejections);
  }
}

TEST(LineDiagnostics, ACleanFileHasNone) {
  BeatmapPtr beatmap = parse_fixture("timing.qel");
  // timing.qel gives no diagnostic even when ignored events are asked for.
  EXPECT_EQ(diagnose(*beatmap, true)->count, 0u);
  // Codes outside the known range still get a name: "unknown" for a reason, an empty string for a
  // section.
  EXPECT_STREQ(vesk_reason_name(99), "unknown");
  EXPECT_STREQ(vesk_section_name(9), "");
}

} // namespace
} // namespace vesk::test
