/* An engine that breaks its contract on purpose: it returns text spans that lie outside the
 * input, so that the tool's check of every span can be tried. The input's first line says how
 * to lie; any other input gets an honest, empty record. */
#include <string.h>

#include "vesk/engine.h"

static const char elsewhere[] = "text that is not in the input";

static int starts_with(const char *data, uint64_t len, const char *word) {
  uint64_t n = strlen(word);
  return len >= n && memcmp(data, word, n) == 0;
}

static void parse(const char *data, uint64_t len, BeatmapRecord *record, uint64_t mask) {
  uint64_t hit_object_capacity = record->hit_objects.count;
  (void)mask;
  record->breaks.count = 0;
  record->combo_colours.count = 0;
  record->timing_points.count = 0;
  record->hit_objects.count = 0;
  record->sliders.count = 0;
  record->slider_segments.count = 0;
  record->slider_points.count = 0;
  record->velocity_presets.count = 0;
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

static const EngineDescriptor descriptor = {VESK_ENGINE_ABI_VERSION, parse};

const EngineDescriptor *vesk_engine_v2(void) { return &descriptor; }
