#include "hitobjects/point_reader.h"

namespace vesk {
inline namespace VESK_VARIANT {

VectorPoints read_points_vector(const char *bar, const char *line_end, const char *end,
                                const HitObjectScanConstants &constants) {
  (void)line_end, (void)end, (void)constants;
  return {0, {}, bar};
}

} // namespace VESK_VARIANT
} // namespace vesk
