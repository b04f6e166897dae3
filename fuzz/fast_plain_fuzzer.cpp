// The same input through both builds, vesk::fast (vector fast paths) and vesk::plain (plain
// readers only): every record field and every stored element must be bit-identical; only the
// two counters that say which path read a hit-object line may differ, and not in their sum.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static vesk::fuzz::GuardedArena arena;
  vesk::fuzz::FuzzCase c = vesk::fuzz::decode(data, size);
  const char *text = arena.place(c.text);
  static vesk::test::ParseTarget fast(c.capacities, c.preset), plain(c.capacities, c.preset);
  fast.reset(c.capacities, c.preset);
  plain.reset(c.capacities, c.preset);
  vesk::fast::parse_beatmap(text, c.text.size(), &fast.record, c.mask);
  vesk::plain::parse_beatmap(text, c.text.size(), &plain.record, c.mask);
  if (std::string problem = fast.check_host_contract(); !problem.empty())
    vesk::fuzz::fail("fast_plain_fuzzer", "fast: " + problem);
  if (std::string problem = plain.check_host_contract(); !problem.empty())
    vesk::fuzz::fail("fast_plain_fuzzer", "plain: " + problem);
  if (std::string difference = vesk::test::compare_parses(fast, text, plain, text);
      !difference.empty())
    vesk::fuzz::fail("fast_plain_fuzzer", difference);
  std::int64_t fast_lines =
      std::int64_t(fast.record.fast_path_hit_object_count) + fast.record.slow_path_hit_object_count;
  std::int64_t plain_lines = std::int64_t(plain.record.fast_path_hit_object_count) +
                             plain.record.slow_path_hit_object_count;
  if (fast_lines != plain_lines)
    vesk::fuzz::fail("fast_plain_fuzzer", "the builds read a different number of hit-object lines");
  if (plain.record.fast_path_hit_object_count != c.preset.fast_path_hit_object_count)
    vesk::fuzz::fail("fast_plain_fuzzer", "the plain build counted a fast-path line");
  return 0;
}
