/*
 * Defines an out-of-line try_fast_hit_object for this variant that declines every line without
 * reading any argument or writing out.
 */
#include "hitobjects/fast_path.h"

namespace vesk {
inline namespace VESK_VARIANT {

bool try_fast_hit_object(const char *line, std::size_t length, const char *end,
                         const HitObjectScanConstants &constants, FastHitObject &out) {
  (void)line, (void)length, (void)end, (void)constants, (void)out;
  return false;
}

} // namespace VESK_VARIANT
} // namespace vesk
