/*
 * Reads the [Metadata] section: each key maps through a fixed keyword table to a handler that
 * stores a text span into the record, or parses BeatmapSetID and BeatmapID as 32-bit integers kept
 * in 64-bit fields. The shared key/value loop splits the lines, ignores unknown keys and counts
 * rejected values.
 */
#include "sections/metadata_section.h"

#include "sections/field_handlers.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// A 32-bit identifier kept sign-extended: -1 stays -1.
template <std::int64_t BeatmapRecord::*Field> bool store_id(BeatmapRecord &record, TextSpan value) {
  std::int32_t n;
  if (!parse_int32_field(value, n))
    return false;
  record.*Field = n;
  return true;
}

using R = BeatmapRecord;

// Entry order fixes the slot layout.
constexpr KeyEntry metadata_key_list[] = {
    {"TitleUnicode", store_span<&R::title_unicode>},
    {"Title", store_span<&R::title>},
    {"ArtistUnicode", store_span<&R::artist_unicode>},
    {"Artist", store_span<&R::artist>},
    {"Creator", store_span<&R::creator>},
    {"Version", store_span<&R::version>},
    {"Source", store_span<&R::source>},
    {"Tags", store_span<&R::tags>},
    {"BeatmapSetID", store_id<&R::beatmap_set_id>},
    {"BeatmapID", store_id<&R::beatmap_id>},
};

} // namespace

constexpr KeyTable<10> metadata_keys = make_keyword_table(metadata_key_list);
// Ten keys in 32 slots; the longest keys, ArtistUnicode, have 13 bytes.
static_assert(metadata_keys.slots.size() == 32 && metadata_keys.max_key_length == 13);

const char *read_metadata_section(SectionInput input, BeatmapRecord &record) {
  // No special key, so every line with a colon goes to the table.
  return read_key_value_section(input, record, metadata_keys);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
