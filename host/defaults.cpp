// The format's customary defaults, the presets of every parse libvesk makes.
#include <cstring>

#include "vesk/vesk.h"

extern "C" void vesk_preset_defaults(BeatmapRecord *record) {
  std::memset(record, 0, sizeof *record);
  // A file without a version line is taken as a current one: no +24 ms offset of old files.
  record->format_version = VESK_DEFAULT_FORMAT_VERSION;
  record->preview_time = -1; // no preview point chosen
  record->countdown = 1;
  record->sample_volume = 100;
  record->stack_leniency = 0.7;
  record->distance_spacing = 1.0;
  record->beat_divisor = 4;
  record->timeline_zoom = 1.0;
  record->beatmap_id = -1; // not submitted
  record->beatmap_set_id = -1;
  record->hp_drain_rate = 5;
  record->circle_size = 5;
  record->overall_difficulty = 5;
  record->approach_rate = 5;
  record->slider_multiplier = 1.4;
  record->slider_tick_rate = 1;
}
