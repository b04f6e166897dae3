#include "hitobjects/hit_objects.h"

#include <array>
#include <cstdint>

#include "hitobjects/fast_path.h"
#include "hitobjects/hit_object_line.h"
#include "hitobjects/timed_objects.h"
#include "record/counters.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

// A later [HitObjects] section continues the combo rules where the earlier one stopped: the
// first object of the array, or the one after a spinner, starts a combo.
bool combo_forced_at_start(const BeatmapRecord &record, const HitObjectCounts &counts) {
  if (counts.hit_objects == 0)
    return true;
  const HitObject &last =
      static_cast<const HitObject *>(record.hit_objects.data)[counts.hit_objects - 1];
  return kind_of(last.type) == HitObjectKind::spinner;
}

// The section's running state. The loop keeps it in locals, whose address never reaches an
// out-of-line reader, so that it stays in registers across the lines: the next slot of
// hit_objects and the end of its room (the count is written back from next once, when the
// section ends), the time offset, the combo rule's memory of the last object and the counter
// tallies.
struct HitObjectRun {
  HitObject *next;
  HitObject *limit;   // the array's capacity
  double time_offset; // added to every time; converted once per section
  // A circle or slider stored next starts a new combo whatever its own bit says: it is the
  // array's first object, or the object stored before it is a spinner.
  bool combo_forced;
  std::uint64_t fast_path_lines;
  std::uint64_t rejected_lines;

  bool hit_objects_full() const { return next >= limit; }
};

// Completes the object (time offset, combo, a spinner's position, end time) and appends it.
// The caller has checked that hit_objects has room.
// kind is kind_of(object.type), passed where the caller knows it already.
void store_hit_object(HitObjectRun &run, HitObject object, HitObjectKind kind) {
  const double offset = run.time_offset;
  const bool combo_bit = (object.type & VESK_HIT_NEW_COMBO) != 0;
  object.start_time = offset + object.start_time;
  object.new_combo = false;
  object.combo_skip = 0;
  switch (kind) {
  case HitObjectKind::circle:
  case HitObjectKind::slider:
    object.new_combo = combo_bit || run.combo_forced;
    object.combo_skip = combo_bit ? static_cast<std::uint8_t>((object.type >> 4) & 7) : 0;
    object.end_time = kind == HitObjectKind::circle ? object.start_time : 0.0;
    break;
  case HitObjectKind::spinner:
    object.x = 256.0f;
    object.y = 192.0f;
    object.new_combo = combo_bit;
    [[fallthrough]];
  case HitObjectKind::hold:
  case HitObjectKind::none:
    object.end_time = object.end_time + offset;
    if (object.end_time < object.start_time)
      object.end_time = object.start_time;
    break;
  }
  if (object.hit_sample.length == 0)
    object.hit_sample.data = nullptr;
  HitObject *const slot = run.next++;
  *slot = object;
  clear_record_padding(*slot); // after the copy, which may carry the draft's padding
  run.combo_forced = kind == HitObjectKind::spinner;
}

// The combo word (combo_word) of a circle or slider that starts a combo by its own new-combo bit,
// at the type's bits 2 to 6 over 4 (type & 0x74 is a multiple of 4): a new combo with the type's
// skip; 0 where the bit is clear.
constexpr std::array<std::uint32_t, 0x74 / 4 + 1> make_own_combo_words() {
  static_assert(VESK_HIT_NEW_COMBO == 1u << 2 && VESK_HIT_COMBO_SKIP_MASK == 0x70);
  std::array<std::uint32_t, 0x74 / 4 + 1> words{};
  for (std::uint32_t bits = 0; bits <= 0x74; bits += 4)
    if ((bits & VESK_HIT_NEW_COMBO) != 0)
      words[bits / 4] = combo_word(true, static_cast<std::uint8_t>(bits >> 4 & 7));
  return words;
}
constexpr std::array<std::uint32_t, 0x74 / 4 + 1> own_combo_words = make_own_combo_words();
static_assert(own_combo_words[0x54 / 4] == combo_word(true, 5) &&
              own_combo_words[0x74 / 4] == combo_word(true, 7) && own_combo_words[0x50 / 4] == 0);

// The combo word of a circle or slider of this type stored next: its own, else a new combo
// only when one is forced. A lookup rather than the plain store's tests, which the compiler
// keeps as a branch: the new-combo bit changes from line to line with no pattern, and such a
// branch mispredicts often.
std::uint32_t combo_word_of(const HitObjectRun &run, std::uint32_t type) {
  return own_combo_words[(type & 0x74) / 4] | combo_word(run.combo_forced, 0);
}

// A circle that the fast path completed, written once into the next slot by the rules of
// store_hit_object (only the time offset, the combo and the end time are added). The caller has
// checked that hit_objects has room.
void store_fast_circle(HitObjectRun &run, const FastFields &fields) {
  const std::uint32_t combo = combo_word_of(run, fields.type);
  HitObject *const object = run.next++;
  const double start_time = run.time_offset + fields.time;
  write_record_head(*object, fields.head);
  object->start_time = start_time;
  object->end_time = start_time;
  object->slider_index = -1;
  write_record_combo_word(*object, combo);
  // Never empty with a pointer (see FastFields).
  object->hit_sample = fields.hit_sample;
  run.combo_forced = false;
}

// Writes the record of a slider line that the fast path took into the next slot, complete but
// for what the slider's reader writes in place whenever it accepts the line (its index and hit
// sample). Nothing is stored until close_slider_record counts it: a line the reader rejects
// leaves only a slot beyond the count, which the next object overwrites. The caller has checked
// that hit_objects has room.
HitObject &open_slider_record(const HitObjectRun &run, const FastFields &fields) {
  const std::uint32_t combo = combo_word_of(run, fields.type);
  HitObject &object = *run.next;
  // Field by field, as the plain store writes them.
  write_record_head(object, fields.head);
  object.start_time = run.time_offset + static_cast<double>(fields.time);
  object.end_time = 0.0;
  write_record_combo_word(object, combo);
  return object;
}

// Counts the slider that open_slider_record began and its reader completed.
void close_slider_record(HitObjectRun &run, HitObject &object) {
  if (object.hit_sample.length == 0)
    object.hit_sample.data = nullptr;
  ++run.next;
  run.combo_forced = false;
}

HitObjectLine cursor_for(const SectionLine &line, const HitObjectScanConstants &constants) {
#if VESK_HAS_AVX2
  return {line.start,       line.start + line.length, line.buffer_end,
          line.first_block, line.past_line,           constants};
#else
  return {line.start, line.start + line.length, line.buffer_end, constants};
#endif
}

// Reads one line and stores its object, or counts it as rejected. A line that the fast path's
// shape test takes is counted as such, whatever follows; a complete one never leaves registers
// before its record is written into the array: everything visible here is inlined (flatten).
// section goes to the out-of-line readers; run never does.
[[gnu::flatten]] void read_hit_object_line(const HitObjectLine &line, HitObjectSection &section,
                                           HitObjectRun &run) {
  FastFields fields;
  if (try_fast_hit_object(line, fields)) {
    ++run.fast_path_lines;
    if (run.hit_objects_full()) {
      ++run.rejected_lines;
    } else if (fields.complete) {
      // Only a circle completes on the fast path.
      store_fast_circle(run, fields);
    } else if ((fields.type & (VESK_HIT_CIRCLE | VESK_HIT_SLIDER)) == VESK_HIT_SLIDER) {
      // A slider's record is written once, into its slot, with no draft copied after the call.
      HitObject &object = open_slider_record(run, fields);
      if (read_slider_line_extras(line, line.start + fields.end_of_fields, section, object))
        close_slider_record(run, object);
      else
        ++run.rejected_lines;
#if VESK_HAS_AVX2
    } else if ((fields.type & (VESK_HIT_CIRCLE | VESK_HIT_SLIDER)) == 0) {
      // A spinner or a hold note (or a line of no kind, which its reader rejects), read and
      // written into its slot out of line (the generic engine reads them below).
      const TimedObjectStored stored =
          read_timed_object(*run.next, line.start + fields.end_of_fields, line.end, line.buffer_end,
                            fields.time, line.constants, fields.head, run.time_offset);
      if (stored == TimedObjectStored::none) {
        ++run.rejected_lines;
      } else {
        ++run.next;
        run.combo_forced = stored == TimedObjectStored::spinner;
      }
#endif
    } else {
      HitObject object = object_from_fast_fields(fields);
      if (read_type_extras(line, line.start + fields.end_of_fields, section, object))
        store_hit_object(run, object, kind_of(object.type));
      else
        ++run.rejected_lines;
    }
    return;
  }
  // A '[' line that is not a header cannot open with a coordinate: the general reader would
  // reject it before counting it, so it is rejected here without a number scan. The general
  // reader is out of line: the cursor is copied into memory for it here, off the other paths.
  const HitObjectLine cursor = line;
  HitObject object;
  if (cursor.start[0] != '[' &&
      parse_hit_object_line(cursor, section, run.hit_objects_full(), object))
    store_hit_object(run, object, kind_of(object.type));
  else
    ++run.rejected_lines;
}

} // namespace

const char *read_hit_objects_section(SectionInput input, const HitObjectsContext &context) {
  const HitObjectScanConstants constants = make_hit_object_scan_constants();
  HitObjectSection section{context.record, context.counts};
  HitObject *const data = static_cast<HitObject *>(context.record.hit_objects.data);
  HitObjectRun run{data + context.counts.hit_objects,
                   data + context.record.hit_objects.count,
                   static_cast<double>(context.time_offset),
                   combo_forced_at_start(context.record, context.counts),
                   0,
                   0};
  const char *next_header = scan_section_lines<LineOpenings::digits>(
      input.begin, input.end, [&](const SectionLine &line) {
        read_hit_object_line(cursor_for(line, constants), section, run);
      });
  context.counts.hit_objects = static_cast<std::uint64_t>(run.next - data);
  add_to_counter(context.record.fast_path_hit_object_count, run.fast_path_lines);
  add_to_counter(context.record.invalid_value_count, run.rejected_lines);
  return next_header;
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
