/* The smallest complete host of libvesk: open the best engine, parse a file, print a summary. */
#include <stdio.h>

#include <vesk/vesk.h>

int main(int argc, char **argv) {
  VeskError error;
  VeskEngine *engine = NULL;
  VeskBeatmap *map = NULL;
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  /* Because of the short circuit, the file is parsed only after the engine opened; error holds the
     message from whichever call failed. */
  if (vesk_engine_open(NULL, &engine, &error) != VESK_OK ||
      vesk_parse_file(engine, argv[1], VESK_SECTION_ALL, &map, &error) != VESK_OK) {
    fprintf(stderr, "%s\n", error.message);
    vesk_engine_close(engine);
    return 1;
  }
  const BeatmapRecord *r = &map->record;
  /* The title is a length-counted span with no terminator, so its length bounds the print. */
  printf("title: %.*s\n", (int)r->title.length, r->title.data);
  printf("hit_objects: %llu\n", (unsigned long long)r->hit_objects.count);
  printf("length: %.0f ms, drain %.0f ms, %.0f BPM\n", map->summary.length, map->summary.drain_time,
         map->summary.bpm_main);
  vesk_beatmap_free(map);
  vesk_engine_close(engine);
  return 0;
}
