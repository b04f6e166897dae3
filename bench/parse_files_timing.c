/*
 * Times libvesk's whole-file parse from C, as the baseline of bench/python_bench.py: every file
 * read and parsed (vesk_parse_file) and its result freed, one after the other on one thread,
 * best of N passes. Prints {"files": F, "bytes": B, "seconds": S, "cpu_seconds": C} on one line:
 * wall time and the process's CPU time (less disturbed by other jobs on a shared machine).
 *
 *     parse_files_timing [--repetitions N] FILE...
 */
#define _POSIX_C_SOURCE 199309L /* clock_gettime */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vesk/vesk.h"

static double now(clockid_t clock) {
  struct timespec at;
  clock_gettime(clock, &at);
  return (double)at.tv_sec + (double)at.tv_nsec * 1e-9;
}

/* One pass over the files; the bytes parsed, or 0 after printing the first failure. */
static unsigned long long parse_all(const VeskEngine *engine, char **paths, int count) {
  unsigned long long bytes = 0;
  for (int i = 0; i < count; ++i) {
    VeskBeatmap *beatmap = NULL;
    VeskError error;
    if (vesk_parse_file(engine, paths[i], VESK_SECTION_ALL, &beatmap, &error) != VESK_OK) {
      fprintf(stderr, "parse_files_timing: %s\n", error.message);
      return 0;
    }
    bytes += beatmap->input_length;
    vesk_beatmap_free(beatmap);
  }
  return bytes;
}

int main(int argc, char **argv) {
  int repetitions = 5, first = 1;
  if (argc > 2 && strcmp(argv[1], "--repetitions") == 0) {
    repetitions = atoi(argv[2]);
    first = 3;
  }
  if (first >= argc || repetitions < 1) {
    fprintf(stderr, "usage: parse_files_timing [--repetitions N] FILE...\n");
    return 2;
  }
  VeskEngine *engine = NULL;
  VeskError error;
  if (vesk_engine_open(NULL, &engine, &error) != VESK_OK) {
    fprintf(stderr, "parse_files_timing: %s\n", error.message);
    return 1;
  }
  double best = -1, best_cpu = -1;
  unsigned long long bytes = 0;
  for (int pass = 0; pass < repetitions; ++pass) {
    double start = now(CLOCK_MONOTONIC), start_cpu = now(CLOCK_PROCESS_CPUTIME_ID);
    bytes = parse_all(engine, argv + first, argc - first);
    double seconds = now(CLOCK_MONOTONIC) - start;
    double cpu_seconds = now(CLOCK_PROCESS_CPUTIME_ID) - start_cpu;
    if (bytes == 0)
      return 1;
    if (best < 0 || seconds < best)
      best = seconds;
    if (best_cpu < 0 || cpu_seconds < best_cpu)
      best_cpu = cpu_seconds;
  }
  printf("{\"files\": %d, \"bytes\": %llu, \"seconds\": %.6f, \"cpu_seconds\": %.6f}\n",
         argc - first, bytes, best, best_cpu);
  vesk_engine_close(engine);
  return 0;
}
