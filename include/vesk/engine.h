/*
 * vesk engine: a beatmap parser in one call.
 *
 * The engine comes as two libraries with the same interface:
 *   - libvesk_engine_avx2.so, x86-64 only, runs only on a processor with AVX2, BMI1, BMI2 and
 *     POPCNT (the host checks, for instance with __builtin_cpu_supports, before loading it);
 *   - libvesk_engine_generic.so runs on any processor of its architecture (x86-64 baseline,
 *     aarch64) and holds no vector instruction.
 * Both export only vesk_engine_v2 and hand out the same descriptor (same abi_version). For every
 * input, mask, preset and capacity they write byte-identical records and stored elements, the four
 * counters included: a hit-object line counts as read by the fast path in both exactly when its
 * bytes have the fast path's shape (x, y and type of 1 to 3 ASCII digits, a time of 1 to 10
 * digits of at most 2147483647 and a hit sound of 1 or 2 digits, separated by commas and followed
 * by the line end or a comma), whatever the line's verdict. A host may therefore switch engines,
 * or choose one per processor at run time, without any visible difference.
 *
 * A host loads one engine library, calls vesk_engine_v2() once to get the engine descriptor, and
 * then calls the descriptor's parse entry once per file:
 *
 *     const EngineDescriptor* engine = vesk_engine_v2();
 *     engine->parse_beatmap(data, len, &record, VESK_SECTION_ALL);
 *
 * The library allocates nothing, performs no I/O and keeps no state between calls: every result
 * goes into the BeatmapRecord that the host owns. Calls on different records may run at the same
 * time on different threads; two calls must never share a record or its arrays.
 *
 * Before each call the host:
 *   1. Sets every field it wants to read afterwards to its default. The library writes a scalar
 *      or text field only when its key or event occurs in a parsed section and its value is
 *      accepted, so the host's values act as the format's defaults. Exceptions, written on every
 *      non-empty input: approach_rate (the ApproachRate read, else overall_difficulty) and
 *      circle_size (clamped to 0..10, or to 1..18 when mode is 3; NaN stays NaN).
 *   2. Puts, in every ArraySlot of a requested section, the address of its array and its capacity
 *      in elements. The library never writes at or beyond a capacity; below it, the slots past
 *      the count it returns may have been used as scratch and hold nothing meaningful. On return
 *      the second word of all eight slots holds the element count (0 for sections not parsed), so
 *      a host that reuses a record must put the capacities back before the next call.
 *   3. Sets the four counters at the end of the record to 0 (or keeps a running total): the
 *      library only adds to them.
 *   4. Keeps the input buffer alive and unchanged while it uses the record: every TextSpan
 *      points into it. The buffer needs no padding and no terminating zero; the library never
 *      reads outside [data, data + len). data may be NULL only when len is 0.
 *
 * Choices this library makes where the format leaves one open:
 *   - A full array. A line (break, timing point, combo colour, hit object, slider) that is valid
 *     but whose element (or one of its slider points or path segments) no longer fits is
 *     rejected as a whole and counted in invalid_value_count, so a host can tell that its arrays
 *     were too small. Nothing of such a line is kept.
 *   - A VelocityPresets list longer than the capacity of velocity_presets keeps the values that
 *     fitted (the count equals the capacity), the rest of the list is not read, and the line
 *     adds 1 to invalid_value_count.
 *   - PreviewTime: when adding 24 for files older than format version 5 would leave the 32-bit
 *     range, preview_time saturates at 2147483647.
 *   - Sample fields (hit samples, edge sounds, edge sets) are validated and stored as text;
 *     decoding them is the host's business.
 *
 * This header compiles as C11 and as C++. All records use natural alignment, no packing.
 */
#ifndef VESK_ENGINE_H
#define VESK_ENGINE_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define VESK_ENGINE_ABI_VERSION 1u

/* Bits of the section mask given to parse_beatmap. Bit 0 and bits 10 to 63 have no effect. */
#define VESK_SECTION_GENERAL (1ull << 1)
#define VESK_SECTION_EDITOR (1ull << 2)
#define VESK_SECTION_METADATA (1ull << 3)
#define VESK_SECTION_DIFFICULTY (1ull << 4)
#define VESK_SECTION_EVENTS (1ull << 5)
#define VESK_SECTION_TIMING_POINTS (1ull << 6)
#define VESK_SECTION_COLOURS (1ull << 7)
#define VESK_SECTION_HIT_OBJECTS (1ull << 8)
/* Unrecognised headers are skipped without ending the parse early. Without this bit the parse
 * stops at the first header that was not asked for once every requested section has been read. */
#define VESK_SECTION_SKIP_UNKNOWN (1ull << 9)
#define VESK_SECTION_ALL (0x1FEull | VESK_SECTION_SKIP_UNKNOWN)

/* A view of bytes of the host's input buffer: never owned, never zero-terminated. An empty span
 * has length 0 and its pointer means nothing; test the length. */
typedef struct TextSpan {
  const char *data;
  uint64_t length;
} TextSpan;

/* The host's array for one list. count holds the capacity in elements on entry and the number
 * of elements stored on return. The padding bytes of every stored element are zero, so the
 * elements of one input agree byte for byte (memcmp) whichever engine stored them. */
typedef struct ArraySlot {
  void *data;
  uint64_t count;
} ArraySlot;

/* Element of breaks. Times include the +24 ms offset of files older than format version 5. */
typedef struct BreakPeriod {
  double start_time;
  double end_time; /* never below start_time */
} BreakPeriod;

/* Element of timing_points. */
typedef struct TimingPoint {
  double time;          /* includes the +24 ms offset of files older than format version 5 */
  double beat_length;   /* may be negative; NaN only when uninherited is false */
  int32_t meter;        /* default 4 */
  uint32_t sample_set;  /* 0 to 3; default 0 */
  int32_t sample_index; /* default 0 */
  int32_t volume;       /* as written, not clamped; default 100 */
  bool uninherited;     /* default true */
  int32_t effects;      /* default 0 */
} TimingPoint;

/* Bits of HitObject.type. The kind is the first of circle, slider, spinner, hold note set. */
#define VESK_HIT_CIRCLE 1u
#define VESK_HIT_SLIDER 2u
#define VESK_HIT_NEW_COMBO 4u
#define VESK_HIT_SPINNER 8u
#define VESK_HIT_COMBO_SKIP_MASK 0x70u
#define VESK_HIT_HOLD 128u

/* Element of hit_objects. */
typedef struct HitObject {
  float x; /* truncated toward zero for format versions up to 127; 256 for a spinner */
  float y; /* likewise; 192 for a spinner */
  uint32_t type;
  uint32_t hit_sound;
  double start_time;    /* includes the +24 ms offset of files older than format version 5 */
  double end_time;      /* circle: start_time; slider: 0; spinner and hold note: the end read */
  int32_t slider_index; /* index into sliders, or -1 */
  bool new_combo;
  uint8_t combo_skip;  /* 0 to 7 */
  TextSpan hit_sample; /* validated, not decoded; empty when the line has none */
} HitObject;

/* Element of sliders, one per slider. */
typedef struct SliderRecord {
  uint32_t first_point;   /* index into slider_points */
  uint32_t point_count;   /* may be 0 */
  uint32_t first_segment; /* index into slider_segments */
  uint32_t segment_count; /* 0 for format versions up to 127 */
  int32_t repeats;        /* the slides field; below 2 stored as 1 */
  uint8_t curve_type;     /* 'B', 'C', 'L' or 'P' */
  double pixel_length;    /* 0 when absent or negative */
  TextSpan edge_sounds;   /* as written, not validated */
  TextSpan edge_sets;     /* validated, not decoded */
} SliderRecord;

/* Element of slider_segments: a run of a slider's control points sharing one curve letter.
 * Written only for format versions from 128, when the path has a degree or a curve change. */
typedef struct PathSegment {
  uint8_t curve_type; /* 'B', 'C', 'L' or 'P' */
  uint32_t degree;    /* meaningful only when has_degree */
  bool has_degree;
  uint32_t first_point; /* counted from the slider's first point */
  uint32_t point_count; /* neighbouring segments share their joining point */
} PathSegment;

/* Element of slider_points. */
typedef struct PathPoint {
  float x;
  float y;
} PathPoint;

typedef struct BeatmapRecord {
  int32_t format_version; /* also read: its preset applies to files without a version line */
  TextSpan audio_filename;
  int32_t audio_lead_in;
  int32_t preview_time;
  uint32_t countdown;
  uint32_t sample_set;
  int32_t sample_volume;
  double stack_leniency;
  uint32_t mode; /* also read: it chooses the circle_size bounds */
  bool letterbox_in_breaks;
  bool widescreen_storyboard;
  bool epilepsy_warning;
  bool special_style;
  bool use_skin_sprites;
  bool samples_match_playback_rate;
  int32_t countdown_offset;
  TextSpan overlay_position;
  TextSpan skin_preference;
  TextSpan bookmarks; /* the raw list text */
  double distance_spacing;
  int32_t beat_divisor;
  int32_t grid_size;
  double timeline_zoom;
  TextSpan title;
  TextSpan title_unicode;
  TextSpan artist;
  TextSpan artist_unicode;
  TextSpan creator;
  TextSpan version; /* the difficulty's name */
  TextSpan source;
  TextSpan tags;
  int64_t beatmap_id;
  int64_t beatmap_set_id;
  double hp_drain_rate;
  double circle_size;        /* clamped on every non-empty input */
  double overall_difficulty; /* also read: it is approach_rate's default */
  double approach_rate;      /* written on every non-empty input */
  double slider_multiplier;
  double slider_tick_rate;
  TextSpan background_file;
  TextSpan video_file;
  ArraySlot breaks;                   /* BreakPeriod */
  ArraySlot combo_colours;            /* uint32_t, 0x00RRGGBB */
  ArraySlot timing_points;            /* TimingPoint */
  ArraySlot hit_objects;              /* HitObject */
  ArraySlot sliders;                  /* SliderRecord */
  ArraySlot slider_segments;          /* PathSegment */
  ArraySlot slider_points;            /* PathPoint */
  ArraySlot velocity_presets;         /* double; 0.75, 1, 1.5 by default (needs a capacity of 3) */
  uint8_t reserved[48];               /* never read or written by the library */
  int32_t fast_path_hit_object_count; /* hit-object lines of the fast path's shape */
  int32_t slow_path_hit_object_count; /* other hit-object lines read by the general reader */
  int32_t invalid_value_count; /* rejected values and lines, and lines that found an array full */
  int32_t ignored_event_count; /* event lines that no event handler took */
} BeatmapRecord;

typedef void (*VeskParseBeatmap)(const char *data, uint64_t len, BeatmapRecord *record,
                                 uint64_t mask);

typedef struct EngineDescriptor {
  uint64_t abi_version; /* VESK_ENGINE_ABI_VERSION */
  VeskParseBeatmap parse_beatmap;
} EngineDescriptor;

typedef const EngineDescriptor *(*VeskEngineEntry)(void);

/* The library's only exported symbol. Every call returns the same static descriptor. */
const EngineDescriptor *vesk_engine_v2(void);

#ifdef __cplusplus
} /* extern "C" */
#define VESK_STATIC_ASSERT static_assert
#else
#define VESK_STATIC_ASSERT _Static_assert
#endif

#include <stddef.h>

VESK_STATIC_ASSERT(sizeof(TextSpan) == 16, "TextSpan layout");
VESK_STATIC_ASSERT(sizeof(ArraySlot) == 16, "ArraySlot layout");
VESK_STATIC_ASSERT(sizeof(BreakPeriod) == 16, "BreakPeriod layout");
VESK_STATIC_ASSERT(sizeof(TimingPoint) == 40, "TimingPoint layout");
VESK_STATIC_ASSERT(offsetof(TimingPoint, uninherited) == 32, "TimingPoint layout");
VESK_STATIC_ASSERT(offsetof(TimingPoint, effects) == 36, "TimingPoint layout");
VESK_STATIC_ASSERT(sizeof(HitObject) == 56, "HitObject layout");
VESK_STATIC_ASSERT(offsetof(HitObject, start_time) == 16, "HitObject layout");
VESK_STATIC_ASSERT(offsetof(HitObject, slider_index) == 32, "HitObject layout");
VESK_STATIC_ASSERT(offsetof(HitObject, combo_skip) == 37, "HitObject layout");
VESK_STATIC_ASSERT(offsetof(HitObject, hit_sample) == 40, "HitObject layout");
VESK_STATIC_ASSERT(sizeof(SliderRecord) == 64, "SliderRecord layout");
VESK_STATIC_ASSERT(offsetof(SliderRecord, curve_type) == 20, "SliderRecord layout");
VESK_STATIC_ASSERT(offsetof(SliderRecord, pixel_length) == 24, "SliderRecord layout");
VESK_STATIC_ASSERT(offsetof(SliderRecord, edge_sets) == 48, "SliderRecord layout");
VESK_STATIC_ASSERT(sizeof(PathSegment) == 20, "PathSegment layout");
VESK_STATIC_ASSERT(offsetof(PathSegment, degree) == 4, "PathSegment layout");
VESK_STATIC_ASSERT(offsetof(PathSegment, has_degree) == 8, "PathSegment layout");
VESK_STATIC_ASSERT(offsetof(PathSegment, first_point) == 12, "PathSegment layout");
VESK_STATIC_ASSERT(sizeof(PathPoint) == 8, "PathPoint layout");
VESK_STATIC_ASSERT(sizeof(EngineDescriptor) == 16, "EngineDescriptor layout");
VESK_STATIC_ASSERT(sizeof(BeatmapRecord) == 560, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, audio_filename) == 8, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, stack_leniency) == 48, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, mode) == 56, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, samples_match_playback_rate) == 65,
                   "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, countdown_offset) == 68, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, overlay_position) == 72, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, bookmarks) == 104, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, distance_spacing) == 120, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, timeline_zoom) == 136, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, title) == 144, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, tags) == 256, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, beatmap_id) == 272, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, hp_drain_rate) == 288, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, approach_rate) == 312, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, background_file) == 336, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, breaks) == 368, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, hit_objects) == 416, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, velocity_presets) == 480, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, reserved) == 496, "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, fast_path_hit_object_count) == 544,
                   "BeatmapRecord layout");
VESK_STATIC_ASSERT(offsetof(BeatmapRecord, ignored_event_count) == 556, "BeatmapRecord layout");

#endif /* VESK_ENGINE_H */
