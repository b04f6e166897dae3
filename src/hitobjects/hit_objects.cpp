#include "hitobjects/hit_objects.h"

#include "hitobjects/fast_path.h"
#include "hitobjects/hit_object_line.h"
#include "record/counters.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// A later [HitObjects] section continues the combo rules where the earlier one stopped.
bool last_stored_was_spinner(const BeatmapRecord &record, const HitObjectCounts &counts) {
  if (counts.hit_objects == 0)
    return false;
  const HitObject &last =
      static_cast<const HitObject *>(record.hit_objects.data)[counts.hit_objects - 1];
  return kind_of(last.type) == HitObjectKind::spinner;
}

struct SectionTallies {
  std::uint64_t fast_path = 0;
  std::uint64_t rejected = 0;
};

const char *finish_section(BeatmapRecord &record, const SectionTallies &tallies,
                           const char *result) {
  add_to_counter(record.fast_path_hit_object_count, tallies.fast_path);
  add_to_counter(record.invalid_value_count, tallies.rejected);
  return result;
}

// Whether the fast path took the line; if so the line has been read to its end (stored or
// rejected). The fast path's draft is completed in place and written once, into the array.
bool take_fast_line(BeatmapRecord &record, HitObjectCounts &counts, const Line &line,
                    const char *end, const HitObjectScanConstants &constants,
                    std::int32_t time_offset, bool &previous_was_spinner, SectionTallies &tallies) {
  FastHitObject fast;
  if (!try_fast_hit_object(line.start, line.length, end, constants, fast))
    return false;
  ++tallies.fast_path;
  HitObject &draft = fast.draft;
  const char *line_end = line.start + line.length;
  if (counts.hit_objects >= record.hit_objects.count ||
      (!fast.complete &&
       !read_type_extras(record, counts, draft, fast.after_fields, line_end, end, constants)))
    ++tallies.rejected;
  else
    store_hit_object(record, counts, draft, time_offset, previous_was_spinner);
  return true;
}

} // namespace

const char *parse_hit_objects_section(BeatmapRecord &record, HitObjectCounts &counts,
                                      const char *begin, const char *end,
                                      const HitObjectScanConstants &constants,
                                      std::int32_t time_offset) {
  bool previous_was_spinner = last_stored_was_spinner(record, counts);
  SectionTallies tallies;
  for (const char *pos = begin; pos < end;) {
    // A line terminator here ends an empty line: one byte test each, and no line is empty below.
    if (*pos == '\r' || *pos == '\n') {
      ++pos;
      continue;
    }
    const Line line = next_line(pos, end);
    pos = line.next;
    if (take_fast_line(record, counts, line, end, constants, time_offset, previous_was_spinner,
                       tallies))
      continue;
    if (line.start[0] == '[' && is_header_line(line.start, line.length))
      return finish_section(record, tallies, line.start);
    if (is_blank_or_comment(line.start, line.length))
      continue;
    const char *line_end = line.start + line.length;
    HitObject draft;
    if (parse_hit_object_line(record, counts, line.start, line_end, end, constants, draft))
      store_hit_object(record, counts, draft, time_offset, previous_was_spinner);
    else
      ++tallies.rejected;
  }
  return finish_section(record, tallies, end);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
