#include "engine/driver.h"

namespace vesk {
inline namespace VESK_VARIANT {

void parse_beatmap(const char *data, std::uint64_t len, BeatmapRecord *record, std::uint64_t mask) {
  (void)data, (void)len, (void)record, (void)mask;
}

namespace {
constexpr EngineDescriptor descriptor = {VESK_ENGINE_ABI_VERSION, &parse_beatmap};
}

const EngineDescriptor *engine_descriptor() { return &descriptor; }

} // namespace VESK_VARIANT
} // namespace vesk
