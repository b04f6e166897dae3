// vesk_diagnose: the lines the engine rejected, found by reading each line of a section again
// alone through the same engine, so that the verdict is always the engine's own.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "error_report.h"
#include "line_judge.h"
#include "line_shape.h"

namespace vesk::host {
namespace {

// It lies outside the 1 to 8 that section_of tries, so lines under an unrecognised header are
// skipped like those before the first header.
constexpr std::uint32_t unknown_section = 9;
constexpr std::uint64_t every_section = 0x1FE;

// number counts from 1; offset and length place the line's text in the input, without its line
// ending.
struct Line {
  std::uint64_t number, offset, length;
};

// Walks the input's lines as the engine splits them: CR LF, CR and LF each end one line.
class LineWalker {
public:
  explicit LineWalker(std::string_view input) : input_(input) {
    if (input_.starts_with("\xEF\xBB\xBF"))
      at_ = 3;
  }
  bool next(Line &line) {
    if (at_ >= input_.size())
      return false;
    std::size_t end = input_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos)
      end = input_.size();
    line = {++number_, at_, end - at_};
    at_ = end;
    if (at_ < input_.size() && input_[at_] == '\r')
      ++at_;
    // An LF either ends a line on its own or completes the CR just consumed, so "\n\n" still gives
    // two empty lines.
    if (at_ < input_.size() && input_[at_] == '\n' && (at_ == end || input_[at_ - 1] == '\r'))
      ++at_;
    return true;
  }

private:
  std::string_view input_;
  std::size_t at_ = 0;
  std::uint64_t number_ = 0;
};

// A header: '[' first, and ']' last once trailing blanks are dropped. Its section is the whole
// line looked up unchanged, blanks included.
bool is_header(std::string_view line) {
  if (!line.starts_with('['))
    return false;
  std::size_t last = line.find_last_not_of(" \t");
  // last >= 1 refuses a lone "[", whose '[' would otherwise also count as its ']'.
  return last != std::string_view::npos && last >= 1 && line[last] == ']';
}

// Compares the parts instead of building "[" + name + "]": GCC 12 at -O3 reports a false
// -Wrestrict on that concatenation.
std::uint32_t section_of(std::string_view header) {
  // A header keeps its trailing blanks, so "[General] " does not end in ']' and maps to
  // unknown_section.
  if (header.size() < 2 || header.front() != '[' || header.back() != ']')
    return unknown_section;
  std::string_view name = header.substr(1, header.size() - 2);
  for (std::uint32_t section = 1; section <= 8; ++section)
    if (name == vesk_section_name(section))
      return section;
  return unknown_section;
}

// True when map.mask has every bit of every_section, no value was invalid and, if ignored events
// are wanted, none was ignored: then nothing can be reported and no line is read again.
bool nothing_to_find(const VeskBeatmap &map, bool include_ignored_events) {
  const BeatmapRecord &r = map.record;
  bool every_section_read = (map.mask & every_section) == every_section;
  return every_section_read && r.invalid_value_count == 0 &&
         (!include_ignored_events || r.ignored_event_count == 0);
}

std::vector<VeskDiagnostic> find_rejected_lines(const EngineDescriptor &engine,
                                                const VeskBeatmap &map,
                                                bool include_ignored_events) {
  std::vector<VeskDiagnostic> found;
  if (nothing_to_find(map, include_ignored_events))
    return found;
  std::string_view input(map.input, map.input_length);
  LineJudge judge(engine, map.record.format_version);
  std::uint32_t section = 0; // before the first header: the version preamble
  LineWalker walker(input);
  for (Line line; walker.next(line);) {
    std::string_view text = input.substr(line.offset, line.length);
    if (is_header(text)) {
      section = section_of(text);
      continue;
    }
    // Lines before any header, under unknown headers, or empty are never judged.
    if (section == 0 || section == unknown_section || text.empty())
      continue;
    // Each line is read again alone by the engine. A nonzero invalid count makes it a rejection
    // whose reason comes from its shape; an ignored event is listed only when asked for.
    LineJudge::Counts counts = judge.read(section, text);
    if (counts.invalid != 0)
      found.push_back({line.number, line.offset, line.length, section,
                       classify_rejected_line(judge, section, text)});
    else if (counts.ignored != 0 && include_ignored_events)
      found.push_back({line.number, line.offset, line.length, section, VESK_REASON_UNKNOWN_EVENT});
  }
  return found;
}

} // namespace
} // namespace vesk::host

using namespace vesk::host;

// Once the arguments pass, *out is null on failure; on success it owns a list that must go back
// through vesk_diagnostics_free, even when the list is empty.
extern "C" VeskStatus vesk_diagnose(const VeskEngine *engine, const VeskBeatmap *beatmap,
                                    int include_ignored_events, VeskDiagnostics **out,
                                    VeskError *error) {
  if (out == nullptr || engine == nullptr || beatmap == nullptr)
    return report(error, VESK_ERROR_ARGUMENT, "vesk_diagnose: no engine, beatmap or result");
  *out = nullptr;
  try {
    std::vector<VeskDiagnostic> found =
        find_rejected_lines(*vesk_engine_descriptor(engine), *beatmap, include_ignored_events != 0);
    auto list = std::make_unique<VeskDiagnostics>();
    list->count = found.size();
    // An empty result still gets a one-element array while count stays 0.
    list->items = new VeskDiagnostic[std::max<std::size_t>(found.size(), 1)];
    std::copy(found.begin(), found.end(), list->items);
    *out = list.release();
    return report_ok(error);
  } catch (const std::bad_alloc &) {
    return report(error, VESK_ERROR_OUT_OF_MEMORY, "out of memory while diagnosing lines");
  }
}

// Frees items with delete[] and the list with delete, the same forms vesk_diagnose allocated them
// with; null is accepted.
extern "C" void vesk_diagnostics_free(VeskDiagnostics *diagnostics) {
  if (diagnostics == nullptr)
    return;
  delete[] diagnostics->items;
  delete diagnostics;
}

// Any value outside the five reasons gives "unknown".
extern "C" const char *vesk_reason_name(uint32_t reason) {
  switch (reason) {
  case VESK_REASON_BAD_NUMBER:
    return "bad number";
  case VESK_REASON_BAD_VALUE:
    return "bad value";
  case VESK_REASON_OUT_OF_RANGE:
    return "out of range";
  case VESK_REASON_BAD_SHAPE:
    return "bad shape";
  case VESK_REASON_UNKNOWN_EVENT:
    return "unknown event";
  }
  return "unknown";
}

extern "C" const char *vesk_section_name(uint32_t section) {
  static const char *const names[] = {"",           "General", "Editor",       "Metadata",
                                      "Difficulty", "Events",  "TimingPoints", "Colours",
                                      "HitObjects"};
  // Index 0 and any number past 8 give an empty name. LineJudge builds headers from these names
  // and section_of compares against them, so both sides agree.
  return section < sizeof names / sizeof names[0] ? names[section] : "";
}
