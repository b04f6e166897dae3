/*
 * A minimal host: loads the engine library, parses one beatmap file and prints what it read.
 *
 *     print_beatmap path/to/libvesk_engine_avx2.so path/to/file.qel
 *
 * It shows the host's duties: check the processor, look up the one exported function, preset
 * the record's defaults, give every array a capacity, zero the counters, and keep the file's
 * bytes alive while the record's text spans are used.
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk/engine.h"

/* The whole file in one allocation; *len receives its size. */
static char *read_file(const char *path, size_t *len) {
  FILE *file = fopen(path, "rb");
  if (file == NULL)
    return NULL;
  size_t capacity = 1 << 16, size = 0;
  char *data = malloc(capacity);
  while (data != NULL) {
    size += fread(data + size, 1, capacity - size, file);
    if (size < capacity)
      break;
    char *bigger = realloc(data, capacity *= 2);
    if (bigger == NULL)
      free(data);
    data = bigger;
  }
  int failed = ferror(file);
  fclose(file);
  if (failed) {
    free(data);
    return NULL;
  }
  *len = size;
  return data;
}

static size_t count_byte(const char *data, size_t len, char c) {
  size_t n = 0;
  for (size_t i = 0; i < len; ++i)
    n += data[i] == c;
  return n;
}

/* Capacities that no file can exceed: one element per line for the lists, and for the slider
 * paths one more per '|' (every control point and segment is announced by one). */
static int give_arrays(BeatmapRecord *record, const char *data, size_t len) {
  uint64_t lines = count_byte(data, len, '\n') + count_byte(data, len, '\r') + 1;
  uint64_t points = lines + count_byte(data, len, '|');
  uint64_t presets = lines + count_byte(data, len, ',');
  struct {
    ArraySlot *slot;
    uint64_t capacity;
    size_t element_size;
  } arrays[] = {
      {&record->breaks, lines, sizeof(BreakPeriod)},
      {&record->combo_colours, lines, sizeof(uint32_t)},
      {&record->timing_points, lines, sizeof(TimingPoint)},
      {&record->hit_objects, lines, sizeof(HitObject)},
      {&record->sliders, lines, sizeof(SliderRecord)},
      {&record->slider_segments, points, sizeof(PathSegment)},
      {&record->slider_points, points, sizeof(PathPoint)},
      {&record->velocity_presets, presets, sizeof(double)},
  };
  for (size_t i = 0; i < sizeof arrays / sizeof arrays[0]; ++i) {
    arrays[i].slot->data = calloc(arrays[i].capacity, arrays[i].element_size);
    arrays[i].slot->count = arrays[i].capacity;
    if (arrays[i].slot->data == NULL)
      return 0;
  }
  return 1;
}

/* The format's defaults, for fields the file may leave out. */
static void preset_defaults(BeatmapRecord *record) {
  memset(record, 0, sizeof *record);
  record->format_version = 14;
  record->countdown = 1;
  record->sample_volume = 100;
  record->stack_leniency = 0.7;
  record->preview_time = -1;
  record->beat_divisor = 4;
  record->distance_spacing = 1.0;
  record->timeline_zoom = 1.0;
  record->beatmap_id = -1;
  record->beatmap_set_id = -1;
  record->hp_drain_rate = 5;
  record->circle_size = 5;
  record->overall_difficulty = 5;
  record->slider_multiplier = 1.4;
  record->slider_tick_rate = 1;
}

static void print_text(const char *name, TextSpan span) {
  printf("  %-22s \"%.*s\"\n", name, (int)span.length, span.length ? span.data : "");
}

static void print_settings(const BeatmapRecord *r) {
  printf("format version %" PRId32 "\n[General]\n", r->format_version);
  print_text("audio_filename", r->audio_filename);
  printf("  %-22s %" PRId32 "\n  %-22s %" PRId32 "\n", "audio_lead_in", r->audio_lead_in,
         "preview_time", r->preview_time);
  printf("  %-22s %" PRIu32 "\n  %-22s %" PRIu32 "\n", "countdown", r->countdown, "sample_set",
         r->sample_set);
  printf("  %-22s %g\n  %-22s %" PRIu32 "\n", "stack_leniency", r->stack_leniency, "mode", r->mode);
  printf("  %-22s %d\n  %-22s %d\n", "letterbox_in_breaks", r->letterbox_in_breaks,
         "widescreen_storyboard", r->widescreen_storyboard);
  printf("[Editor]\n");
  print_text("bookmarks", r->bookmarks);
  printf("  %-22s %g\n  %-22s %" PRId32 "\n  %-22s %" PRId32 "\n  %-22s %g\n", "distance_spacing",
         r->distance_spacing, "beat_divisor", r->beat_divisor, "grid_size", r->grid_size,
         "timeline_zoom", r->timeline_zoom);
  printf("  %-22s", "velocity_presets");
  const double *presets = r->velocity_presets.data;
  for (uint64_t i = 0; i < r->velocity_presets.count; ++i)
    printf(" %g", presets[i]);
  printf("\n[Metadata]\n");
  print_text("title", r->title);
  print_text("artist", r->artist);
  print_text("creator", r->creator);
  print_text("version", r->version);
  print_text("tags", r->tags);
  printf("  %-22s %" PRId64 "\n  %-22s %" PRId64 "\n", "beatmap_id", r->beatmap_id,
         "beatmap_set_id", r->beatmap_set_id);
  printf("[Difficulty]\n  hp %g, circle size %g, overall %g, approach %g, slider multiplier %g, "
         "tick rate %g\n",
         r->hp_drain_rate, r->circle_size, r->overall_difficulty, r->approach_rate,
         r->slider_multiplier, r->slider_tick_rate);
}

static void print_lists(const BeatmapRecord *r) {
  printf("[Events]\n");
  print_text("background_file", r->background_file);
  print_text("video_file", r->video_file);
  const BreakPeriod *breaks = r->breaks.data;
  for (uint64_t i = 0; i < r->breaks.count; ++i)
    printf("  break %g .. %g\n", breaks[i].start_time, breaks[i].end_time);
  printf("[TimingPoints] %" PRIu64 "\n", r->timing_points.count);
  const TimingPoint *points = r->timing_points.data;
  for (uint64_t i = 0; i < r->timing_points.count; ++i)
    printf("  %10g beat %-12g meter %" PRId32 " volume %" PRId32 " %s\n", points[i].time,
           points[i].beat_length, points[i].meter, points[i].volume,
           points[i].uninherited ? "uninherited" : "inherited");
  printf("[Colours]");
  const uint32_t *colours = r->combo_colours.data;
  for (uint64_t i = 0; i < r->combo_colours.count; ++i)
    printf(" #%06" PRIX32, colours[i]);
  printf("\n[HitObjects] %" PRIu64 " objects, %" PRIu64 " sliders, %" PRIu64 " path points\n",
         r->hit_objects.count, r->sliders.count, r->slider_points.count);
  const HitObject *objects = r->hit_objects.data;
  const SliderRecord *sliders = r->sliders.data;
  for (uint64_t i = 0; i < r->hit_objects.count; ++i) {
    const HitObject *o = &objects[i];
    printf("  %8g  (%g, %g) type %3" PRIu32 "%s", o->start_time, o->x, o->y, o->type,
           o->new_combo ? " new combo" : "");
    if (o->slider_index >= 0)
      printf("  slider '%c' %" PRIu32 " points x%" PRId32 " length %g",
             sliders[o->slider_index].curve_type, sliders[o->slider_index].point_count,
             sliders[o->slider_index].repeats, sliders[o->slider_index].pixel_length);
    else if (o->end_time > o->start_time)
      printf("  until %g", o->end_time);
    printf("\n");
  }
  printf("read by the fast path %" PRId32 ", by the general reader %" PRId32 "\n"
         "invalid values %" PRId32 ", ignored events %" PRId32 "\n",
         r->fast_path_hit_object_count, r->slow_path_hit_object_count, r->invalid_value_count,
         r->ignored_event_count);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY FILE\n", argv[0]);
    return 2;
  }
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2") ||
      !__builtin_cpu_supports("popcnt")) {
    fprintf(stderr, "this processor cannot run the AVX2 build of the engine\n");
    return 1;
  }
  void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  VeskEngineEntry entry;
  *(void **)&entry = dlsym(library, "vesk_engine_v2");
  const EngineDescriptor *engine = entry != NULL ? entry() : NULL;
  if (engine == NULL || engine->abi_version != VESK_ENGINE_ABI_VERSION) {
    fprintf(stderr, "%s is not a compatible engine\n", argv[1]);
    return 1;
  }
  size_t len = 0;
  char *data = read_file(argv[2], &len);
  if (data == NULL) {
    fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  BeatmapRecord record;
  preset_defaults(&record);
  if (!give_arrays(&record, data, len)) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }
  engine->parse_beatmap(data, len, &record, VESK_SECTION_ALL);
  print_settings(&record);
  print_lists(&record);
  /* The spans point into data: release it only after the last use of the record. */
  void *arrays[] = {record.breaks.data,        record.combo_colours.data,
                    record.timing_points.data, record.hit_objects.data,
                    record.sliders.data,       record.slider_segments.data,
                    record.slider_points.data, record.velocity_presets.data};
  for (size_t i = 0; i < sizeof arrays / sizeof arrays[0]; ++i)
    free(arrays[i]);
  free(data);
  dlclose(library);
  return 0;
}
