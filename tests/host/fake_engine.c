/* Stand-in engines that break the engine contract on purpose, so that a host's checks of what
 * an engine is and returns can be tried. One source, built once per fault:
 *   FAKE_ENGINE_ABI=N      the descriptor's abi_version (the real one when not defined);
 *   FAKE_ENGINE_OVERFLOWS  reports one break more than the room it was given;
 *   FAKE_ENGINE_LIES       returns text spans outside the input, as the input's first line asks;
 *                          any other input gets an honest, empty record. */
#include <string.h>

#include "vesk/engine.h"

#ifndef FAKE_ENGINE_ABI
#define FAKE_ENGINE_ABI VESK_ENGINE_ABI_VERSION
#endif

/* Every array empty: the honest answer for an input with no section. */
static void clear_counts(BeatmapRecord *record) {
  record->breaks.count = 0;
  record->combo_colours.count = 0;
  record->timing_points.count = 0;
  record->hit_objects.count = 0;
  record->sliders.count = 0;
  record->slider_segments.count = 0;
  record->slider_points.count = 0;
  record->velocity_presets.count = 0;
}

#if defined(FAKE_ENGINE_OVERFLOWS)

static void parse_beatmap(const char *data, uint64_t len, BeatmapRecord *record, uint64_t mask) {
  uint64_t break_capacity = record->breaks.count;
  (void)data, (void)len, (void)mask;
  clear_counts(record);
  record->breaks.count = break_capacity + 1;
}

#elif defined(FAKE_ENGINE_LIES)

static const char elsewhere[] = "text that is not in the input";

static int starts_with(const char *data, uint64_t len, const char *word) {
  uint64_t n = strlen(word);
  return len >= n && memcmp(data, word, n) == 0;
}

static void parse_beatmap(const char *data, uint64_t len, BeatmapRecord *record, uint64_t mask) {
  uint64_t hit_object_capacity = record->hit_objects.count;
  (void)mask;
  clear_counts(record);
  if (starts_with(data, len, "elsewhere")) {
    record->title.data = elsewhere;
    record->title.length = sizeof elsewhere - 1;
  } else if (starts_with(data, len, "past the end")) {
    record->tags.data = data + len - 2;
    record->tags.length = 3;
  } else if (starts_with(data, len, "hit sample,") && hit_object_capacity >= 1) {
    HitObject *object = (HitObject *)record->hit_objects.data;
    memset(object, 0, sizeof *object);
    object->hit_sample.data = data - 1;
    object->hit_sample.length = 2;
    record->hit_objects.count = 1;
  } else if (starts_with(data, len, "whole input")) {
    record->title.data = data;
    record->title.length = len;
  }
}

#else
#error "define FAKE_ENGINE_OVERFLOWS or FAKE_ENGINE_LIES"
#endif

static const EngineDescriptor descriptor = {FAKE_ENGINE_ABI, parse_beatmap};

__attribute__((visibility("default"))) const EngineDescriptor *vesk_engine_v2(void) {
  return &descriptor;
}
