/*
 * A host of libvesk: parses one beatmap file and prints its settings, its timing, its objects
 * with their end times, and the lines the engine rejected.
 *
 *     print_beatmap FILE [ENGINE]      ENGINE: best (the default), avx2, generic or a path
 *
 * libvesk does the host's duties: it chooses the engine, reads the file, presets the format's
 * defaults, sizes every array and derives the slider end times; the host only reads the result.
 */
#include <inttypes.h>
#include <stdio.h>

#include <vesk/vesk.h>

static void print_text(const char *name, TextSpan span) {
  printf("  %-18s \"%.*s\"\n", name, (int)span.length, span.data);
}

static void print_settings(const BeatmapRecord *r) {
  printf("format version %" PRId32 ", mode %" PRIu32 "\n", r->format_version, r->mode);
  print_text("audio_filename", r->audio_filename);
  print_text("title", r->title);
  print_text("artist", r->artist);
  print_text("creator", r->creator);
  print_text("version", r->version);
  printf("  hp %g, circle size %g, overall %g, approach %g, slider multiplier %g, tick rate %g\n",
         r->hp_drain_rate, r->circle_size, r->overall_difficulty, r->approach_rate,
         r->slider_multiplier, r->slider_tick_rate);
}

static void print_timing(const VeskBeatmap *map) {
  const VeskMapSummary *s = &map->summary;
  printf("timing: %" PRIu64 " points, %g to %g BPM (mostly %g)\n", map->record.timing_points.count,
         s->bpm_min, s->bpm_max, s->bpm_main);
  printf("  objects from %g to %g ms, %g ms of breaks, drain time %g ms\n", s->first_object_time,
         s->length, s->break_time, s->drain_time);
}

static void print_objects(const VeskBeatmap *map) {
  const HitObject *objects = map->record.hit_objects.data;
  printf("hit_objects: %" PRIu64 "\n", map->record.hit_objects.count);
  for (uint64_t i = 0; i < map->record.hit_objects.count; ++i) {
    const HitObject *o = &objects[i];
    printf("  %8g .. %-8g (%g, %g)%s", o->start_time, o->end_time, o->x, o->y,
           o->new_combo ? " new combo" : "");
    if (o->slider_index >= 0) {
      const VeskSliderTiming *t = &map->slider_timing[o->slider_index];
      printf(" slider: %g ms a pass at %g x velocity", t->span_duration, t->velocity_multiplier);
    }
    printf("\n");
  }
}

static int print_rejections(const VeskEngine *engine, const VeskBeatmap *map, const char *path) {
  VeskDiagnostics *list = NULL;
  VeskError error;
  if (vesk_diagnose(engine, map, 0, &list, &error) != VESK_OK) {
    fprintf(stderr, "%s\n", error.message);
    return 0;
  }
  printf("rejected lines: %" PRIu64 "\n", list->count);
  for (uint64_t i = 0; i < list->count; ++i)
    printf("  %s:%" PRIu64 ": %s: %s\n", path, list->items[i].line,
           vesk_section_name(list->items[i].section), vesk_reason_name(list->items[i].reason));
  vesk_diagnostics_free(list);
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: %s FILE [best|avx2|generic|PATH]\n", argv[0]);
    return 2;
  }
  VeskError error;
  VeskEngine *engine = NULL;
  VeskBeatmap *map = NULL;
  if (vesk_engine_open(argc == 3 ? argv[2] : NULL, &engine, &error) != VESK_OK ||
      vesk_parse_file(engine, argv[1], VESK_SECTION_ALL, &map, &error) != VESK_OK) {
    fprintf(stderr, "%s\n", error.message);
    vesk_engine_close(engine);
    return 1;
  }
  printf("engine: %s (%s)\n", vesk_engine_name(engine), vesk_engine_reason(engine));
  print_settings(&map->record);
  print_timing(map);
  print_objects(map);
  int diagnosed = print_rejections(engine, map, argv[1]);
  vesk_beatmap_free(map);
  vesk_engine_close(engine);
  return diagnosed ? 0 : 1;
}
