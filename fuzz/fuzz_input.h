// What the beatmap fuzzers share: the input's leading control bytes (mask, capacities and
// presets chosen by the fuzzer) and a reusable buffer whose last byte is followed by an
// unreadable page.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "implementation.h"
#include "support/parse_target.h"
#include "vesk/engine.h"

namespace vesk::fuzz {

// Layout of the control bytes that precede the beatmap text (missing bytes read as 0):
//   0-1   section mask bits 1 to 16, little-endian (0xFF 0x01: every section and bit 9)
//   2-9   capacities of the eight slots in record order: c below 200 is c elements, c from 200
//         is (c - 199) * 64 elements (at most 3584)
//   10    format_version preset: one of format_versions, by index modulo its size
//   11    mode preset (0 to 7)
//   12    overall_difficulty preset, as a signed byte / 10
//   13    circle_size preset, as a signed byte / 4; 0x80 is NaN
//   14    approach_rate preset
//   15    starting value of the four counters (0 to 255)
inline constexpr std::size_t control_size = 16;
inline constexpr std::int32_t format_versions[] = {14,  3,   4,  5,          11,
                                                   127, 128, -1, 2147483647, -2147483647 - 1};

struct FuzzCase {
  std::uint64_t mask = 0;
  test::Capacities capacities;
  BeatmapRecord preset;
  std::string_view text;
};

inline FuzzCase decode(const std::uint8_t *data, std::size_t size) {
  std::uint8_t control[control_size] = {};
  std::size_t head = size < control_size ? size : control_size;
  if (head)
    std::memcpy(control, data, head);
  FuzzCase c;
  c.mask = (std::uint64_t(control[0]) | std::uint64_t(control[1]) << 8) << 1;
  std::uint64_t *caps = &c.capacities.breaks;
  for (int i = 0; i < 8; ++i)
    caps[i] = control[2 + i] < 200 ? control[2 + i] : std::uint64_t(control[2 + i] - 199) * 64;
  c.preset = test::typical_preset();
  c.preset.format_version =
      format_versions[control[10] % (sizeof format_versions / sizeof format_versions[0])];
  c.preset.mode = control[11] & 7u;
  c.preset.overall_difficulty = static_cast<std::int8_t>(control[12]) / 10.0;
  c.preset.circle_size =
      control[13] == 0x80 ? std::nan("") : static_cast<std::int8_t>(control[13]) / 4.0;
  c.preset.approach_rate = control[14];
  c.preset.fast_path_hit_object_count = control[15];
  c.preset.slow_path_hit_object_count = control[15];
  c.preset.invalid_value_count = control[15];
  c.preset.ignored_event_count = control[15];
  c.text = {reinterpret_cast<const char *>(data) + head, size - head};
  return c;
}

// A mapping that grows as needed and is reused between runs: place() copies a text so that it
// ends exactly at an unreadable page.
class GuardedArena {
public:
  GuardedArena() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {}
  GuardedArena(const GuardedArena &) = delete;
  GuardedArena &operator=(const GuardedArena &) = delete;
  ~GuardedArena() { release(); }

  const char *place(std::string_view text) {
    if (mapping_ == nullptr || text.size() > capacity_) {
      release();
      capacity_ = (text.size() + page_ - 1) / page_ * page_ + page_;
      void *mapping = mmap(nullptr, capacity_ + page_, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapping == MAP_FAILED)
        std::abort();
      mapping_ = static_cast<char *>(mapping);
      if (mprotect(mapping_ + capacity_, page_, PROT_NONE) != 0)
        std::abort();
    }
    char *start = mapping_ + capacity_ - text.size();
    if (!text.empty())
      std::memcpy(start, text.data(), text.size());
    return start;
  }

private:
  void release() {
    if (mapping_)
      munmap(mapping_, capacity_ + page_);
    mapping_ = nullptr;
    capacity_ = 0;
  }
  std::size_t page_;
  std::size_t capacity_ = 0;
  char *mapping_ = nullptr;
};

// A finding: says what went wrong and stops, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *target, const std::string &what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

} // namespace vesk::fuzz
