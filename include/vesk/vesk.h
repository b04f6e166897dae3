/*
 * libvesk: the host library of the vesk engine.
 *
 * The engine (engine.h) allocates nothing and reads nothing from disk, so every host has to
 * choose and load an engine library, preset the record's defaults, size eight arrays, read the
 * file and keep its bytes alive. libvesk does all of that once, the same way for every host:
 *
 *     VeskError error;
 *     VeskEngine *engine = NULL;
 *     VeskBeatmap *map = NULL;
 *     if (vesk_engine_open(NULL, &engine, &error) != VESK_OK ||
 *         vesk_parse_file(engine, "song.qel", VESK_SECTION_ALL, &map, &error) != VESK_OK) {
 *       fprintf(stderr, "%s\n", error.message);
 *       ...
 *     }
 *     printf("%llu objects\n", (unsigned long long)map->record.hit_objects.count);
 *     vesk_beatmap_free(map);
 *     vesk_engine_close(engine);
 *
 * Errors. Every call that can fail returns a VeskStatus and, when given a VeskError, fills it
 * with the same status and a one-line message that names the file or the engine concerned
 * (for example "maps/x.qel: no such file"). The error may be NULL. Nothing in this library
 * raises a signal, exits or prints: a file that vanishes or shrinks while it is read, an engine
 * library of another ABI or a truncated one all come back as a status.
 *
 * Threads. An open VeskEngine is read-only: any number of threads may parse with it at the
 * same time. A VeskBeatmap belongs to the thread that uses it; it holds no reference to the
 * engine and stays valid after vesk_engine_close.
 *
 * Choices this library makes, for every host alike:
 *   - Defaults: the record is preset with the customary defaults of the format (the table at
 *     vesk_preset_defaults). A file without a version line is read as format version 14, so
 *     its times get no +24 ms offset; only a file that says it is older than version 5 gets it.
 *   - Room: every array gets the exact upper bound of vesk_measure_bounds, so one engine call
 *     always suffices and no line is ever rejected for want of room.
 *   - Files are read into memory with read(2), never mapped: a file truncated while it is read
 *     cannot fault, and one whose length changes during the read is reported, not parsed.
 *   - Sliders get an end time: the engine leaves HitObject.end_time of a slider at 0; libvesk
 *     writes the derived end time there (VeskSliderTiming).
 *
 * This header compiles as C11 and as C++. It includes engine.h for the record types.
 */
#ifndef VESK_VESK_H
#define VESK_VESK_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Errors ----------------------------------------------------------------------------- */

typedef enum VeskStatus {
  VESK_OK = 0,
  VESK_ERROR_ARGUMENT = 1,        /* a NULL where a value is needed, an unknown engine name */
  VESK_ERROR_OUT_OF_MEMORY = 2,   /* an allocation failed */
  VESK_ERROR_FILE = 3,            /* missing, not a regular file, unreadable, changed while read */
  VESK_ERROR_NOT_BEATMAP = 4,     /* an empty file, or a binary one (a zero byte in its 4 KiB) */
  VESK_ERROR_CPU = 5,             /* this processor cannot run the engine asked for */
  VESK_ERROR_ENGINE_MISSING = 6,  /* no engine library file found */
  VESK_ERROR_ENGINE_LOAD = 7,     /* truncated, not a shared library, or no vesk_engine_v2 */
  VESK_ERROR_ENGINE_ABI = 8,      /* an engine of another ABI than VESK_ENGINE_ABI_VERSION */
  VESK_ERROR_ENGINE_CONTRACT = 9, /* the engine returned counts, spans or indexes out of bounds */
} VeskStatus;

/* Long enough for a message that names a deep path in full. Always zero-terminated. */
#define VESK_ERROR_MESSAGE_SIZE 1024

typedef struct VeskError {
  VeskStatus status;
  char message[VESK_ERROR_MESSAGE_SIZE]; /* empty when status is VESK_OK */
} VeskError;

/* A short constant name of the status, such as "file" or "engine ABI". */
const char *vesk_status_name(VeskStatus status);

/* The project's version, "MAJOR.MINOR.PATCH", the same that the tool and the packages report. */
const char *vesk_version(void);

/* ---- Engines ---------------------------------------------------------------------------- */

/*
 * An engine is one of the builds of the parser, libvesk_engine_<name>.so, all with the same
 * descriptor and bit-identical records:
 *   "avx2"     needs an x86-64 processor with AVX2, BMI1, BMI2 and POPCNT;
 *   "generic"  runs on any processor.
 *
 * vesk_engine_open(which, ...) takes:
 *   NULL or "best"        the AVX2 engine when the processor can run it and its file loads,
 *                         else the generic one; vesk_engine_reason says which and why;
 *   "avx2" or "generic"   that engine, or an error (VESK_ERROR_CPU when the processor lacks
 *                         what it needs, VESK_ERROR_ENGINE_MISSING when its file is absent);
 *   anything with a '/'   that file. Its name decides the processor check: a file whose name
 *                         holds "avx2" is checked like the named AVX2 engine.
 * Engines named without a path are looked for next to libvesk itself (so a build tree or an
 * installed, even moved, prefix finds its own), then in the directory the library was
 * configured to be installed in.
 *
 * Before loading a file, libvesk checks that it is a complete ELF shared object (every segment
 * within the file's length), because loading a truncated library faults inside the loader.
 * After loading, it checks the descriptor's abi_version against VESK_ENGINE_ABI_VERSION.
 */
typedef struct VeskEngine VeskEngine;

VeskStatus vesk_engine_open(const char *which, VeskEngine **out, VeskError *error);
void vesk_engine_close(VeskEngine *engine); /* NULL is allowed */

const char *vesk_engine_name(const VeskEngine *engine);   /* "avx2", "generic", or the file's */
const char *vesk_engine_path(const VeskEngine *engine);   /* the file loaded */
const char *vesk_engine_reason(const VeskEngine *engine); /* one line: why this engine */
const EngineDescriptor *vesk_engine_descriptor(const VeskEngine *engine);

/* Names of the features the AVX2 engine needs and this processor lacks, comma-separated
 * ("AVX2, BMI2"); "" when it has them all. Always a non-empty list off x86-64. */
const char *vesk_missing_avx2_features(void);

/* ---- Defaults --------------------------------------------------------------------------- */

/*
 * Presets a record with the format's customary defaults: everything the table does not name
 * is 0, false or an empty span; the eight array slots are empty (no array, capacity 0) and
 * the four counters are 0. Every vesk_parse_* call starts from exactly these values.
 *
 *   field                 default   field                 default
 *   format_version        14        beatmap_id            -1
 *   preview_time          -1        beatmap_set_id        -1
 *   countdown             1         hp_drain_rate         5
 *   sample_volume         100       circle_size           5
 *   stack_leniency        0.7       overall_difficulty    5
 *   distance_spacing      1         approach_rate         5 (the engine sets it from
 *   beat_divisor          4                                 overall_difficulty anyway)
 *   timeline_zoom         1         slider_multiplier     1.4
 *                                   slider_tick_rate      1
 *
 * mode 0, sample_set 0, audio_lead_in 0, countdown_offset 0, grid_size 0 and the flags false.
 * The velocity presets 0.75, 1, 1.5 come from the engine when [Editor] is read without a
 * VelocityPresets line.
 */
#define VESK_DEFAULT_FORMAT_VERSION 14
void vesk_preset_defaults(BeatmapRecord *record);

/* ---- Exact array bounds ----------------------------------------------------------------- */

/*
 * Upper bounds on what one parse of these bytes can store, one per array in slot order, from
 * a single pass over the bytes (no parsing):
 *   - every break, combo colour, timing point, hit object and slider comes from its own line,
 *     and each such line holds a comma: lines with a comma bound all five;
 *   - every slider point follows its own '|': the '|' count bounds slider_points;
 *   - a slider closes a segment at each curve change, which needs a '|', and once more at its
 *     end: '|' count plus comma lines bounds slider_segments;
 *   - a VelocityPresets line holds at most its commas plus one values; the defaults need 3.
 * Lines end at CR or LF, as the engine splits them.
 */
typedef struct VeskArrayBounds {
  uint64_t breaks;
  uint64_t combo_colours;
  uint64_t timing_points;
  uint64_t hit_objects;
  uint64_t sliders;
  uint64_t slider_segments;
  uint64_t slider_points;
  uint64_t velocity_presets;
} VeskArrayBounds;

VeskArrayBounds vesk_measure_bounds(const void *data, uint64_t len);

/* ---- Parsing into an owning result ------------------------------------------------------ */

/* Derived timing of one slider, in the order of record.sliders (see the README for the
 * formulas). A map without an uninherited timing point of positive beat length gives every
 * slider beat_length NaN and duration 0. */
typedef struct VeskSliderTiming {
  double start_time;          /* the slider's HitObject.start_time */
  double end_time;            /* start_time + duration; also written to HitObject.end_time */
  double duration;            /* repeats * span_duration */
  double span_duration;       /* one pass along the path, in ms */
  double beat_length;         /* ms per beat of the uninherited timing point in force */
  double velocity_multiplier; /* of the inherited timing point in force, 1 when none */
} VeskSliderTiming;

/* Values of the whole map, in ms (times as in the record). With no hit object, every time is
 * 0; with no uninherited timing point of positive beat length, the three BPM values are 0. */
typedef struct VeskMapSummary {
  double first_object_time; /* start_time of the earliest object */
  double length;            /* the latest end time of any object */
  double break_time;        /* breaks, clipped to [first_object_time, length] */
  double drain_time;        /* length - first_object_time - break_time */
  double bpm_min;           /* 60000 / beat_length over uninherited points */
  double bpm_max;
  double bpm_main; /* the BPM in force for the longest time up to length */
} VeskMapSummary;

/*
 * The result of a parse, owned by libvesk and freed by vesk_beatmap_free. record's arrays and
 * text spans point into memory the result owns (input holds its copy of the bytes), so it stays
 * valid after the caller's buffer, the file or the engine is gone. record.hit_objects' end_time
 * of sliders holds the derived end time. Read the fields; change nothing.
 */
typedef struct VeskBeatmap {
  BeatmapRecord record;
  const char *input; /* the bytes parsed; record's spans point into them */
  uint64_t input_length;
  uint64_t mask;                         /* the section mask of the parse */
  const VeskSliderTiming *slider_timing; /* record.sliders.count elements */
  VeskMapSummary summary;
} VeskBeatmap;

/* Parses len bytes (data may be NULL when len is 0), copying them first. */
VeskStatus vesk_parse_buffer(const VeskEngine *engine, const void *data, uint64_t len,
                             uint64_t mask, VeskBeatmap **out, VeskError *error);

/* Reads the file with read(2) and parses it. Refuses, with a message naming the file, what is
 * missing, a directory, not a regular file, unreadable, empty, binary, or changes length while
 * it is read. Files that report no size (those of /proc) are read to their end. */
VeskStatus vesk_parse_file(const VeskEngine *engine, const char *path, uint64_t mask,
                           VeskBeatmap **out, VeskError *error);

void vesk_beatmap_free(VeskBeatmap *beatmap); /* NULL is allowed */

/* ---- Line diagnostics ------------------------------------------------------------------- */

/* Why the engine refused a line. The verdict is always the engine's: each line of a parsed
 * section is read again alone through the same engine; the class is a summary of the line's
 * shape, for people. */
typedef enum VeskReason {
  VESK_REASON_BAD_NUMBER = 1,    /* a field of a list line where a number belongs is not one */
  VESK_REASON_BAD_VALUE = 2,     /* a setting's value is not of its kind ("Mode: taiko") */
  VESK_REASON_OUT_OF_RANGE = 3,  /* every number reads, but one is outside what its field takes */
  VESK_REASON_BAD_SHAPE = 4,     /* too few fields, no ':', or a malformed slider path or sample */
  VESK_REASON_UNKNOWN_EVENT = 5, /* an event line no handler takes (ignored, not rejected) */
} VeskReason;

typedef struct VeskDiagnostic {
  uint64_t line;    /* 1-based; CR LF, CR and LF each end one line, as the engine reads them */
  uint64_t offset;  /* of the line's first byte in VeskBeatmap.input */
  uint64_t length;  /* of the line, terminator excluded */
  uint32_t section; /* the section's bit number: 1 [General] ... 8 [HitObjects] */
  uint32_t reason;  /* VeskReason */
} VeskDiagnostic;

typedef struct VeskDiagnostics {
  uint64_t count;
  VeskDiagnostic *items; /* in line order */
} VeskDiagnostics;

/* The lines of beatmap's input that the engine rejected (they make up invalid_value_count),
 * and with include_ignored_events also the event lines it ignored (ignored_event_count;
 * storyboard lines are among them). Every recognised section is read, whatever the mask of
 * the parse. Free the list with vesk_diagnostics_free. */
VeskStatus vesk_diagnose(const VeskEngine *engine, const VeskBeatmap *beatmap,
                         int include_ignored_events, VeskDiagnostics **out, VeskError *error);
void vesk_diagnostics_free(VeskDiagnostics *diagnostics); /* NULL is allowed */

const char *vesk_reason_name(uint32_t reason);   /* "bad number", ...; "unknown" otherwise */
const char *vesk_section_name(uint32_t section); /* "General" ... "HitObjects"; "" otherwise */

#ifdef __cplusplus
} /* extern "C" */
#endif

VESK_STATIC_ASSERT(sizeof(VeskStatus) == 4, "VeskStatus layout");
VESK_STATIC_ASSERT(sizeof(VeskArrayBounds) == 64, "VeskArrayBounds layout");
VESK_STATIC_ASSERT(sizeof(VeskSliderTiming) == 48, "VeskSliderTiming layout");
VESK_STATIC_ASSERT(sizeof(VeskMapSummary) == 56, "VeskMapSummary layout");
VESK_STATIC_ASSERT(offsetof(VeskBeatmap, input) == 560, "VeskBeatmap layout");
VESK_STATIC_ASSERT(offsetof(VeskBeatmap, slider_timing) == 584, "VeskBeatmap layout");
VESK_STATIC_ASSERT(offsetof(VeskBeatmap, summary) == 592, "VeskBeatmap layout");
VESK_STATIC_ASSERT(sizeof(VeskBeatmap) == 648, "VeskBeatmap layout");
VESK_STATIC_ASSERT(sizeof(VeskDiagnostic) == 32, "VeskDiagnostic layout");

#endif /* VESK_VESK_H */
