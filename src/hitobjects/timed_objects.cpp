#include "hitobjects/timed_objects.h"

#if VESK_HAS_AVX2

#include <immintrin.h>

#include <cstring>

#include "hitobjects/hit_object_line.h"
#include "hitobjects/hit_samples.h"
#include "number/digit_words.h"
#include "text/block_load.h"
#include "text/block_masks.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {
namespace {

std::uint32_t type_of(RecordHead head) {
  return static_cast<std::uint32_t>(_mm_extract_epi32(head, 2));
}

TimedObjectStored stored_kind(std::uint32_t type) {
  return (type & VESK_HIT_SPINNER) != 0 ? TimedObjectStored::spinner : TimedObjectStored::hold;
}

// What follows the hit-sound field: the end time (without the time offset) and the sample.
struct TimedExtras {
  double end_time;
  TextSpan hit_sample;
};

// Writes the record by the store's rules for spinners and hold notes.
[[gnu::always_inline]] inline void write_timed_record(HitObject &slot, RecordHead head,
                                                      std::uint32_t type, std::uint32_t time,
                                                      double time_offset,
                                                      const TimedExtras &extras) {
  const bool spinner = (type & VESK_HIT_SPINNER) != 0;
  const double start_time = time_offset + static_cast<double>(time);
  const double end_time = extras.end_time + time_offset;
  write_record_head(slot, head);
  if (spinner) {
    slot.x = 256.0f;
    slot.y = 192.0f;
  }
  slot.start_time = start_time;
  slot.end_time = end_time < start_time ? start_time : end_time;
  write_record_combo(slot, -1, spinner && (type & VESK_HIT_NEW_COMBO) != 0, 0);
  slot.hit_sample = extras.hit_sample.length == 0 ? TextSpan{nullptr, 0} : extras.hit_sample;
}

// The usual forms, from the masks of the 32 bytes after the hit-sound field's ',': an end time
// of 1 to 8 digits, then the line's end, or the sample's opener (a hold note's ':', a spinner's
// ',') and a sample whose first four fields are 1 to 9 digits each ended by ':', running to
// the next ',' or the line's end inside those 32 bytes; a hold note also takes a ',' after its
// end time. The plain readers would read the same values and the same sample, and accept it.
// Declines (false) for any other form, within 32 bytes of the buffer's end (no block is copied
// there), and where the line ends with the hit-sound field; it never rejects.
[[gnu::always_inline]] inline bool read_masked_timed_extras(const char *fields_end, const char *end,
                                                            const char *buffer_end, bool spinner,
                                                            const HitObjectScanConstants &constants,
                                                            TimedExtras &out) {
  const char *const time = fields_end + 1;
  if (time > end || bytes_left(time, buffer_end) < 32)
    return false;
  const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(time));
  const std::size_t left = bytes_left(time, end);
  const std::uint32_t in_line = _bzhi_u32(~0u, static_cast<unsigned>(left < 32 ? left : 32));
  // All three masks at once: the block is dead before anything else is live.
  const std::uint32_t non_digits = non_digit_mask(block, constants.non_digit_bytes) | ~in_line;
  const std::uint32_t commas = match_mask(block, constants.comma_bytes) & in_line;
  const std::uint32_t colons = match_mask(block, constants.colon_bytes) & in_line;
  const unsigned digits = _tzcnt_u32(non_digits);
  if (digits - 1 >= 8)
    return false;
  std::uint64_t word;
  std::memcpy(&word, time, sizeof word);
  out.end_time = static_cast<double>(combine_eight_digits(word, digits));
  out.hit_sample = {nullptr, 0};
  if (digits == left || (!spinner && ((commas >> digits) & 1) != 0))
    return true;
  const unsigned sample_at = digits + 1;
  const std::uint32_t sample_stops = (commas | ~in_line) >> sample_at;
  if ((((spinner ? commas : colons) >> digits) & 1) == 0 || sample_stops == 0)
    return false;
  // 'd:d:d:d:', the usual sample, first: a case of what proves_sample_fields takes.
  if (((non_digits >> sample_at) & 0xFF) != 0xAA || ((colons >> sample_at) & 0xFF) != 0xAA) {
    if (!proves_sample_fields(non_digits | 0xFFFFFFFF00000000, colons, sample_at))
      return false;
  }
  out.hit_sample = {time + sample_at, _tzcnt_u32(sample_stops)};
  return true;
}

// The plain readers, from a draft: the rare forms. Out of line (a tail call), so that the masked
// reader needs no stack frame for it.
[[gnu::noinline]] TimedObjectStored read_plain_timed_object(HitObject &slot, const char *fields_end,
                                                            const char *end, const char *buffer_end,
                                                            std::uint32_t time, RecordHead head,
                                                            double time_offset) {
  const std::uint32_t type = type_of(head);
  // The plain readers look at nothing before fields_end: the cursor starts there.
  const HitObjectLine line{fields_end,
                           end,
                           buffer_end,
                           load_block32(fields_end, buffer_end),
                           ~static_cast<std::uint32_t>(low_bits(bytes_left(fields_end, end))),
                           make_hit_object_scan_constants()};
  HitObject draft{};
  draft.start_time = static_cast<double>(time);
  if (!((type & VESK_HIT_SPINNER) != 0 ? read_spinner_extras(line, fields_end, draft)
                                       : read_hold_extras(line, fields_end, draft)))
    return TimedObjectStored::none;
  write_timed_record(slot, head, type, time, time_offset, {draft.end_time, draft.hit_sample});
  return stored_kind(type);
}

} // namespace

TimedObjectStored read_timed_object(HitObject &slot, const char *fields_end, const char *end,
                                    const char *buffer_end, std::uint32_t time,
                                    const HitObjectScanConstants &constants, RecordHead head,
                                    double time_offset) {
  const std::uint32_t type = type_of(head);
  if ((type & (VESK_HIT_SPINNER | VESK_HIT_HOLD)) == 0)
    return TimedObjectStored::none;
  TimedExtras extras;
  if (read_masked_timed_extras(fields_end, end, buffer_end, (type & VESK_HIT_SPINNER) != 0,
                               constants, extras)) {
    write_timed_record(slot, head, type, time, time_offset, extras);
    return stored_kind(type);
  }
  return read_plain_timed_object(slot, fields_end, end, buffer_end, time, head, time_offset);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
