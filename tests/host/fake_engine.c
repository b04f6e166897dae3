/* A stand-in engine that a host must refuse: of ABI FAKE_ENGINE_ABI, and reporting one break
 * more than the room it was given. */
#include "vesk/engine.h"

static void parse_beatmap(const char *data, uint64_t len, BeatmapRecord *record, uint64_t mask) {
  (void)data, (void)len, (void)mask;
  record->breaks.count += 1;
  record->combo_colours.count = 0;
  record->timing_points.count = 0;
  record->hit_objects.count = 0;
  record->sliders.count = 0;
  record->slider_segments.count = 0;
  record->slider_points.count = 0;
  record->velocity_presets.count = 0;
}

static const EngineDescriptor descriptor = {FAKE_ENGINE_ABI, parse_beatmap};

__attribute__((visibility("default"))) const EngineDescriptor *vesk_engine_v2(void) {
  return &descriptor;
}
