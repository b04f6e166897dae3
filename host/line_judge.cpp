/*
 * Builds a small text from the version line, the section's header and one line, sizes storage with
 * vesk_measure_bounds, parses only that section and returns the engine's invalid and ignored
 * counts; accepts wants both to be zero.
 */
#include "line_judge.h"

namespace vesk::host {

LineJudge::Counts LineJudge::read(std::uint32_t section, std::string_view line) {
  text_ = version_line_ + "[" + vesk_section_name(section) + "]\n";
  text_.append(line);
  BeatmapRecord record;
  vesk_preset_defaults(&record);
  arrays_.attach(record, vesk_measure_bounds(text_.data(), text_.size()));
  engine_.parse_beatmap(text_.data(), text_.size(), &record, std::uint64_t(1) << section);
  return {record.invalid_value_count, record.ignored_event_count};
}

bool LineJudge::accepts(std::uint32_t section, std::string_view line) {
  Counts counts = read(section, line);
  return counts.invalid == 0 && counts.ignored == 0;
}

} // namespace vesk::host
