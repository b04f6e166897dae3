// The parse driver: byte-order mark, version preamble, section dispatch, finalisation.
#pragma once

#include <cstdint>

#include "config.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

void parse_beatmap(const char *data, std::uint64_t len, BeatmapRecord *record, std::uint64_t mask);

// The static descriptor that vesk_engine_v2 hands out.
const EngineDescriptor *engine_descriptor();

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
