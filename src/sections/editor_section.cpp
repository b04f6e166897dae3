#include "sections/editor_section.h"

#include "number/real_fields.h"
#include "record/host_arrays.h"
#include "sections/field_handlers.h"
#include "text/byte_search.h"
#include "text/key_value.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// Not above 0 (negative zero included) becomes +0.
constexpr double positive_or_zero(double x) { return x > 0 ? x : 0.0; }

bool store_beat_divisor(BeatmapRecord &record, TextSpan value) {
  std::int32_t n;
  if (!parse_int32_field(value, n))
    return false;
  record.beat_divisor = n < 2 ? 1 : n > 64 ? 64 : n;
  return true;
}

// One item of a preset list, trimmed; false when it is empty or not a number.
bool read_preset(const char *begin, const char *end, double &x) {
  TextSpan item = trim_white_space(make_span(begin, end));
  return item.length > 0 && parse_double_field(item, x);
}

using R = BeatmapRecord;

// Entry order fixes the slot layout.
constexpr KeyEntry editor_key_list[] = {
    {"Bookmarks", store_span<&R::bookmarks>},
    {"DistanceSpacing", store_double<&R::distance_spacing, positive_or_zero>},
    {"BeatDivisor", store_beat_divisor},
    {"GridSize", store_int32<&R::grid_size>},
    {"TimelineZoom", store_double<&R::timeline_zoom, positive_or_zero>},
};

} // namespace

constexpr KeyTable<5> editor_keys = make_keyword_table(editor_key_list);
static_assert(editor_keys.slots.size() == 16 && editor_keys.max_key_length == 15);

// Items that are empty or not numbers are dropped without counting. A list longer than the
// host's array keeps what fitted, counts the line once and leaves the rest unread; the count then
// equals the capacity, so the host can see that its array was full.
void read_velocity_presets(const EditorContext &context, TextSpan value) {
  context.velocity_presets_seen = true;
  BeatmapRecord &record = context.record;
  std::uint64_t stored = 0;
  const char *p = value.data;
  const char *end = value.data + value.length;
  while (p < end) {
    const char *comma = find_byte(p, end, ',');
    double x;
    if (read_preset(p, comma, x) && !append_to_array(record.velocity_presets, stored, x)) {
      count_invalid_value(record);
      break;
    }
    if (comma == end)
      break;
    p = comma + 1;
  }
  context.velocity_preset_count = stored;
}

const char *read_editor_section(SectionInput input, const EditorContext &context) {
  auto velocity_presets = [&context](TextSpan key, TextSpan value) {
    if (!span_equals(key, "VelocityPresets"))
      return false;
    read_velocity_presets(context, value);
    return true;
  };
  return read_key_value_section(input, context.record, editor_keys, velocity_presets);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
