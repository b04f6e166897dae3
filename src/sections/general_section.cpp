#include "sections/general_section.h"

#include <limits>

#include "number/enum_field.h"
#include "sections/field_handlers.h"
#include "sections/section_context.h"
#include "text/byte_search.h"
#include "text/keyword_tables.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// Shifted like every time of an old file, but -1 means "no preview" and is never shifted. A sum
// beyond the 32-bit range saturates.
bool store_preview_time(BeatmapRecord &record, TextSpan value) {
  std::int32_t n;
  if (!parse_int32_field(value, n))
    return false;
  std::int32_t offset = n != -1 ? time_offset_for_version(record.format_version) : 0;
  constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
  record.preview_time = n > max - offset ? max : n + offset;
  return true;
}

// Every accepted value is kept, also integers outside the named range.
bool store_countdown(BeatmapRecord &record, TextSpan value) {
  std::uint32_t id;
  if (!parse_enum_field(value, countdown_values, id))
    return false;
  record.countdown = id;
  return true;
}

// A single set only: no name list, and no integer outside 0 to 3.
bool store_sample_set(BeatmapRecord &record, TextSpan value) {
  const char *end = value.data + value.length;
  std::uint32_t id;
  if (find_byte(value.data, end, ',') != end || !parse_enum_field(value, sample_set_values, id) ||
      static_cast<std::int32_t>(id) < 0 || static_cast<std::int32_t>(id) > 3)
    return false;
  record.sample_set = id;
  return true;
}

bool store_mode(BeatmapRecord &record, TextSpan value) {
  std::int32_t n;
  if (!parse_int32_field(value, n) || n < 0 || n > 3)
    return false;
  record.mode = static_cast<std::uint32_t>(n);
  return true;
}

// Looks at the first byte only: "1", "10" and "1x" are true, never rejected.
bool store_use_skin_sprites(BeatmapRecord &record, TextSpan value) {
  record.use_skin_sprites = value.length > 0 && value.data[0] == '1';
  return true;
}

using R = BeatmapRecord;

// Entry order fixes the slot layout.
constexpr KeyEntry general_key_list[] = {
    {"AudioFilename", store_span<&R::audio_filename>},
    {"AudioLeadIn", store_int32<&R::audio_lead_in>},
    {"PreviewTime", store_preview_time},
    {"CountdownOffset", store_int32<&R::countdown_offset>},
    {"Countdown", store_countdown},
    {"SampleSet", store_sample_set},
    {"SampleVolume", store_int32<&R::sample_volume>},
    {"SamplesMatchPlaybackRate", store_int_flag<&R::samples_match_playback_rate>},
    {"StackLeniency", store_float<&R::stack_leniency, unclamped>},
    {"Mode", store_mode},
    {"LetterboxInBreaks", store_int_flag<&R::letterbox_in_breaks>},
    {"WidescreenStoryboard", store_int_flag<&R::widescreen_storyboard>},
    {"EpilepsyWarning", store_int_flag<&R::epilepsy_warning>},
    {"SpecialStyle", store_int_flag<&R::special_style>},
    {"UseSkinSprites", store_use_skin_sprites},
    {"OverlayPosition", store_span<&R::overlay_position>},
    {"SkinPreference", store_span<&R::skin_preference>},
};

} // namespace

constexpr KeyTable<17> general_keys = make_keyword_table(general_key_list);
static_assert(general_keys.slots.size() == 64 && general_keys.max_key_length == 24);

const char *read_general_section(SectionInput input, BeatmapRecord &record) {
  return read_key_value_section(input, record, general_keys);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
