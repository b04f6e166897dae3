// Spinners and hold notes whose five leading fields the fast path read: what follows them (the
// end time and the hit sample), from the masks where they show the usual forms, and the
// record, written once into its slot. Out of line, so that the section loop's circles and
// sliders keep their registers. The AVX2 engine's only: the generic one, with no masks to read
// them from, was dearer this way than through its draft and store.
#pragma once

#include <cstdint>

#include "hitobjects/fast_path.h"
#include "implementation_types.h"
#include "vesk/engine.h"

#if VESK_HAS_AVX2

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Reads the rest of a line that the fast path took and whose type has neither the circle nor
// the slider bit and writes its record into slot (the next free one) by the
// rules of the section's store: the time offset added to both times, the end time at least
// the start time, a spinner at 256,192 starting a combo only by its own bit, a hold note never.
// Says what it stored: none when the line is rejected (a line of no kind is), and slot then
// holds a record beyond the array's count, which the next object overwrites. time is the start time
// without the offset; end_of_fields the offset of the byte after the hit-sound field. The line runs
// from start to end (its terminator, or the buffer's end); loads stop at buffer_end. Every argument
// is passed in a register; the section's constants are read as memory operands.
enum class TimedObjectStored { none, hold, spinner };

TimedObjectStored read_timed_object(HitObject &slot, const char *fields_end, const char *end,
                                    const char *buffer_end, std::uint32_t time,
                                    const HitObjectScanConstants &constants, RecordHead head,
                                    double time_offset);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk

#endif
