#include "engine/driver.h"

#include "engine/preamble.h"
#include "hitobjects/hit_objects.h"
#include "sections/colours.h"
#include "sections/difficulty_section.h"
#include "sections/editor_section.h"
#include "sections/events.h"
#include "sections/general_section.h"
#include "sections/metadata_section.h"
#include "sections/section_context.h"
#include "sections/timing_points.h"
#include "text/keyword_tables.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

constexpr double default_velocity_presets[] = {0.75, 1.0, 1.5};
constexpr std::uint64_t default_velocity_preset_count = 3;

// The per-call state that the sections share; nothing of it outlives parse_beatmap.
struct DriverState {
  std::uint32_t remaining_sections = 0;
  std::int32_t time_offset = 0;
  std::uint64_t break_count = 0;
  std::uint64_t colour_count = 0;
  std::uint64_t timing_point_count = 0;
  HitObjectCounts hit_object_counts{};
  bool velocity_presets_seen = false;
  std::uint64_t velocity_preset_count = 0;
  PendingApproachRate pending_approach_rate{};
};

// The whole header line, brackets and trailing blanks included, is the key.
std::uint32_t section_id(const Line &header) {
  const auto *entry = find_keyword(section_table, header.start, header.length);
  return entry != nullptr ? entry->value : id_value(SectionId::unknown);
}

// Reads the section whose body is input; returns the next header line's start, or the end.
const char *read_section(std::uint32_t id, SectionInput input, BeatmapRecord &record,
                         DriverState &state) {
  switch (static_cast<SectionId>(id)) {
  case SectionId::general:
    return read_general_section(input, record);
  case SectionId::editor:
    return read_editor_section(input,
                               {state.velocity_presets_seen, record, state.velocity_preset_count});
  case SectionId::metadata:
    return read_metadata_section(input, record);
  case SectionId::difficulty:
    return read_difficulty_section(input, {state.pending_approach_rate, record});
  case SectionId::events:
    return read_events_section(input, {record, state.break_count, state.time_offset});
  case SectionId::timing_points:
    return read_timing_points_section(input, {record, state.timing_point_count, state.time_offset});
  case SectionId::colours:
    return read_colours_section(input, {record, state.colour_count});
  case SectionId::hit_objects:
    return read_hit_objects_section(input, {record, state.hit_object_counts, state.time_offset});
  case SectionId::unknown:
    break;
  }
  return skip_to_next_header(input.begin, input.end);
}

// Walks the sections from the first header line at pos; stops early at the first header that
// is not asked for once every requested section has been read.
void read_sections(const char *pos, const char *end, BeatmapRecord &record, std::uint64_t mask,
                   DriverState &state) {
  while (pos < end) {
    Line header = next_line(pos, end);
    std::uint32_t id = section_id(header);
    if ((mask >> id) & 1) {
      state.remaining_sections &= ~(std::uint32_t{1} << id);
      pos = read_section(id, {header.next, end}, record, state);
    } else if (state.remaining_sections == 0) {
      return;
    } else {
      pos = skip_to_next_header(header.next, end);
    }
  }
}

// Comparisons that are false for NaN leave a NaN as it is, and -0.0 is not below 0.0.
void clamp_circle_size(BeatmapRecord &record) {
  const bool wide_range = record.mode == 3;
  const double lo = wide_range ? 1.0 : 0.0;
  const double hi = wide_range ? 18.0 : 10.0;
  const double size = record.circle_size;
  const double capped = size > hi ? hi : size;
  record.circle_size = lo > size ? lo : capped;
}

// The defaults need room for all three values; a smaller array is left untouched.
std::uint64_t finish_velocity_presets(BeatmapRecord &record, std::uint64_t mask,
                                      const DriverState &state) {
  if ((mask & section_bit(SectionId::editor)) == 0 || state.velocity_presets_seen ||
      record.velocity_presets.count < default_velocity_preset_count)
    return state.velocity_preset_count;
  double *presets = static_cast<double *>(record.velocity_presets.data);
  for (std::uint64_t i = 0; i < default_velocity_preset_count; ++i)
    presets[i] = default_velocity_presets[i];
  return default_velocity_preset_count;
}

void write_counts(BeatmapRecord &record, const DriverState &state,
                  std::uint64_t velocity_preset_count) {
  record.breaks.count = state.break_count;
  record.combo_colours.count = state.colour_count;
  record.timing_points.count = state.timing_point_count;
  record.hit_objects.count = state.hit_object_counts.hit_objects;
  record.sliders.count = state.hit_object_counts.sliders;
  record.slider_segments.count = state.hit_object_counts.slider_segments;
  record.slider_points.count = state.hit_object_counts.slider_points;
  record.velocity_presets.count = velocity_preset_count;
}

} // namespace

void parse_beatmap(const char *data, std::uint64_t len, BeatmapRecord *record_pointer,
                   std::uint64_t mask) {
  BeatmapRecord &record = *record_pointer;
  DriverState state;
  if (len == 0) {
    // Nothing is read, not even data: only the velocity-preset default and the counts.
    write_counts(record, state, finish_velocity_presets(record, mask, state));
    return;
  }
  const char *end = data + len;
  const char *start = data;
  if (len >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
    start = data + 3;

  const char *pos = read_preamble(start, end, record);
  state.time_offset = time_offset_for_version(record.format_version);
  state.remaining_sections = static_cast<std::uint32_t>(mask & known_section_bits);
  read_sections(pos, end, record, mask, state);

  record.approach_rate = state.pending_approach_rate.present ? state.pending_approach_rate.value
                                                             : record.overall_difficulty;
  clamp_circle_size(record);
  write_counts(record, state, finish_velocity_presets(record, mask, state));
}

namespace {
constexpr EngineDescriptor descriptor = {VESK_ENGINE_ABI_VERSION, &parse_beatmap};
}

const EngineDescriptor *engine_descriptor() { return &descriptor; }

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
