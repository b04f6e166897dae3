/* A minimal host of the vesk engine in C: read a beatmap file, parse its metadata and hit
 * objects, print a few fields. It links the engine; a host that must also run on processors
 * without AVX2 would instead dlopen the file named by vesk_engine_LIBRARY (CMake package) after
 * the same processor check. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vesk/engine.h>

/* The whole file in one allocation; the record's spans point into it. */
static char *read_file(const char *path, size_t *size) {
  FILE *file = fopen(path, "rb");
  if (file == NULL)
    return NULL;
  char *bytes = NULL;
  if (fseek(file, 0, SEEK_END) == 0) {
    long length = ftell(file);
    if (length >= 0 && fseek(file, 0, SEEK_SET) == 0) {
      bytes = malloc(length > 0 ? (size_t)length : 1);
      if (bytes != NULL && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        free(bytes);
        bytes = NULL;
      }
      *size = (size_t)length;
    }
  }
  fclose(file);
  return bytes;
}

static size_t count_bytes(const char *bytes, size_t size, const char *which) {
  size_t count = 0;
  for (size_t i = 0; i < size; ++i)
    count += bytes[i] != '\0' && strchr(which, bytes[i]) != NULL;
  return count;
}

/* Room in one of the record's arrays; false when out of memory. */
static int give_room(ArraySlot *slot, size_t count, size_t element_size) {
  slot->data = malloc(count != 0 ? count * element_size : 1);
  slot->count = slot->data != NULL ? count : 0;
  return slot->data != NULL;
}

static void print_span(const char *label, TextSpan span) {
  printf("%s: %.*s\n", label, (int)span.length, span.length != 0 ? span.data : "");
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") ||
      !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt")) {
    fprintf(stderr, "this processor cannot run the AVX2 engine\n");
    return 1;
  }
  const EngineDescriptor *engine = vesk_engine_v2();
  if (engine->abi_version != VESK_ENGINE_ABI_VERSION) {
    fprintf(stderr, "engine ABI %llu, expected %u\n", (unsigned long long)engine->abi_version,
            VESK_ENGINE_ABI_VERSION);
    return 1;
  }
  size_t size = 0;
  char *bytes = read_file(argv[1], &size);
  if (bytes == NULL) {
    fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }

  /* Zeroing the record makes 0 and empty text the defaults of absent fields. Arrays large
   * enough that no line finds them full: every hit object and slider has its own line, every
   * slider point follows a '|', and a slider has at most one segment more than curve changes. */
  BeatmapRecord record;
  memset(&record, 0, sizeof record);
  size_t lines = count_bytes(bytes, size, "\r\n") + 1, bars = count_bytes(bytes, size, "|");
  int ok = give_room(&record.hit_objects, lines, sizeof(HitObject)) &&
           give_room(&record.sliders, lines, sizeof(SliderRecord)) &&
           give_room(&record.slider_segments, lines + bars, sizeof(PathSegment)) &&
           give_room(&record.slider_points, bars, sizeof(PathPoint));
  if (!ok) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }
  engine->parse_beatmap(bytes, size, &record,
                        VESK_SECTION_METADATA | VESK_SECTION_DIFFICULTY | VESK_SECTION_HIT_OBJECTS |
                            VESK_SECTION_SKIP_UNKNOWN);

  printf("format_version: %d\n", record.format_version);
  print_span("title", record.title);
  print_span("artist", record.artist);
  print_span("version", record.version);
  printf("overall_difficulty: %g\n", record.overall_difficulty);
  printf("approach_rate: %g\n", record.approach_rate);
  printf("hit_objects: %llu\n", (unsigned long long)record.hit_objects.count);
  printf("sliders: %llu\n", (unsigned long long)record.sliders.count);
  if (record.hit_objects.count != 0) {
    const HitObject *first = record.hit_objects.data;
    printf("first hit object: x %g, y %g, time %g\n", first->x, first->y, first->start_time);
  }
  printf("invalid_value_count: %d\n", record.invalid_value_count);
  free(record.hit_objects.data);
  free(record.sliders.data);
  free(record.slider_segments.data);
  free(record.slider_points.data);
  free(bytes);
  return 0;
}
