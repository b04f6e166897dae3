// The same input through every implementation of the engine that the processor runs, each
// compared with the generic one: every record field, every stored element and all four counters
// (the hit-object path counters included) must be bit-identical.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static vesk::fuzz::GuardedArena arena;
  vesk::fuzz::FuzzCase c = vesk::fuzz::decode(data, size);
  const char *text = arena.place(c.text);
  static vesk::test::ParseTarget expected(c.capacities, c.preset), tested(c.capacities, c.preset);
  expected.reset(c.capacities, c.preset);
  vesk::generic_implementation().parse_beatmap(text, c.text.size(), &expected.record, c.mask);
  if (std::string problem = expected.check_host_contract(); !problem.empty())
    vesk::fuzz::fail("engines_differential_fuzzer", "generic: " + problem);
  for (const vesk::Implementation *each : vesk::available_implementations()) {
    if (each == &vesk::generic_implementation())
      continue;
    tested.reset(c.capacities, c.preset);
    each->parse_beatmap(text, c.text.size(), &tested.record, c.mask);
    if (std::string problem = tested.check_host_contract(); !problem.empty())
      vesk::fuzz::fail("engines_differential_fuzzer", std::string(each->name) + ": " + problem);
    if (std::string difference = vesk::test::compare_parses(tested, text, expected, text);
        !difference.empty())
      vesk::fuzz::fail("engines_differential_fuzzer", std::string(each->name) + ": " + difference);
    if (std::string difference = vesk::test::compare_element_bytes(tested, expected);
        !difference.empty())
      vesk::fuzz::fail("engines_differential_fuzzer", std::string(each->name) + ": " + difference);
  }
  return 0;
}
