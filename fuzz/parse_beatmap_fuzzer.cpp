// Arbitrary bytes through parse_beatmap of every implementation the processor runs, with the
// mask, the presets and small capacities taken from the input. The input ends at an unreadable
// page, so a read past its end crashes; after the parse the host's side of the contract is checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static vesk::fuzz::GuardedArena arena;
  vesk::fuzz::FuzzCase c = vesk::fuzz::decode(data, size);
  const char *text = arena.place(c.text);
  static vesk::test::ParseTarget target(c.capacities, c.preset);
  for (const vesk::Implementation *each : vesk::available_implementations()) {
    std::string name = each->name;
    target.reset(c.capacities, c.preset);
    each->parse_beatmap(text, c.text.size(), &target.record, c.mask);
    if (std::string problem = target.check_host_contract(); !problem.empty())
      vesk::fuzz::fail("parse_beatmap_fuzzer", name + ": " + problem);
    if (std::string problem = vesk::test::check_consistency(target, text, c.text.size());
        !problem.empty())
      vesk::fuzz::fail("parse_beatmap_fuzzer", name + ": " + problem);
    // The library only adds to the counters.
    if (target.record.invalid_value_count < c.preset.invalid_value_count ||
        target.record.ignored_event_count < c.preset.ignored_event_count ||
        target.record.fast_path_hit_object_count < c.preset.fast_path_hit_object_count ||
        target.record.slow_path_hit_object_count < c.preset.slow_path_hit_object_count)
      vesk::fuzz::fail("parse_beatmap_fuzzer", name + ": a counter went down");
  }
  return 0;
}
