// The four key/value sections of a typical file, read through the driver by every
// implementation the processor runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "implementation.h"
#include "run_benchmarks.h"

namespace {

// The one input buffer parsed in every iteration: a header line, then the four sections that
// key_value_sections selects.
const std::string settings = "qel file format v14\n\n"
                             "[General]\n"
                             "AudioFilename: audio.mp3\n"
                             "AudioLeadIn: 0\n"
                             "PreviewTime: 64321\n"
                             "Countdown: 0\n"
                             "SampleSet: Soft\n"
                             "StackLeniency: 0.7\n"
                             "Mode: 0\n"
                             "LetterboxInBreaks: 0\n"
                             "WidescreenStoryboard: 1\n\n"
                             "[Editor]\n"
                             "Bookmarks: 1234,5678,9012,34567,89012\n"
                             "DistanceSpacing: 1.2\n"
                             "BeatDivisor: 4\n"
                             "GridSize: 32\n"
                             "TimelineZoom: 2.5\n\n"
                             "[Metadata]\n"
                             "Title:Some Song Title\n"
                             "TitleUnicode:Some Song Title\n"
                             "Artist:Some Artist\n"
                             "ArtistUnicode:Some Artist\n"
                             "Creator:someone\n"
                             "Version:Insane\n"
                             "Source:\n"
                             "Tags:one two three four five six seven eight nine ten\n"
                             "BeatmapID:1234567\n"
                             "BeatmapSetID:654321\n\n"
                             "[Difficulty]\n"
                             "HPDrainRate:6\n"
                             "CircleSize:4\n"
                             "OverallDifficulty:8.5\n"
                             "ApproachRate:9.3\n"
                             "SliderMultiplier:1.8\n"
                             "SliderTickRate:1\n\n";

// Selects exactly the four sections present in settings, so every header in the buffer is one the
// parse is asked to read.
constexpr std::uint64_t key_value_sections =
    VESK_SECTION_GENERAL | VESK_SECTION_EDITOR | VESK_SECTION_METADATA | VESK_SECTION_DIFFICULTY;

void read_settings(benchmark::State &state, const vesk::Implementation *impl) {
  // Storage for the record's velocity presets; it lives outside the loop, so no allocation is
  // timed.
  double presets[8];
  BeatmapRecord record;
  for (auto _ : state) {
    // Zeroes every field each iteration, so nothing from the previous parse carries over. This
    // also clears velocity_presets, which is why the next line must come after it.
    std::memset(&record, 0, sizeof record);
    record.velocity_presets = {presets, 8};
    // The record's storage belongs to this function; the parse only fills fields and presets.
    impl->parse_beatmap(settings.data(), settings.size(), &record, key_value_sections);
    // Keeps the record's stores observable, so the parse cannot be optimised away.
    benchmark::DoNotOptimize(record);
  }
  // Counts the whole buffer, blank lines and header included: for example, 1000 iterations over an
  // N-byte buffer report 1000 × N bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * settings.size()));
}

} // namespace

int main(int argc, char **argv) {
  // One benchmark per implementation, named "key_value_sections/" followed by the implementation's
  // name.
  for (const vesk::Implementation *impl : vesk::available_implementations())
    benchmark::RegisterBenchmark((std::string("key_value_sections/") + impl->name).c_str(),
                                 read_settings, impl);
  return vesk::bench::run_registered_benchmarks(argc, argv);
}
