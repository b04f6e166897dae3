// vesk_measure_bounds: array capacities that always suffice, from one cheap pass over the bytes.
//
// The pass runs before the engine and must cost much less: it classifies 64 bytes per step
// into bit masks (SSE2, which every x86-64 processor has; a plain loop elsewhere) and visits
// only line ends one by one.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vesk/vesk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::host {
namespace {

struct ByteMasks {
  std::uint64_t line_ends, commas, bars; // bit i: byte i of the block
};

#if defined(__SSE2__)
inline __attribute__((always_inline)) std::uint64_t mask_of(const __m128i (&lanes)[4], char byte) {
  __m128i wanted = _mm_set1_epi8(byte);
  std::uint64_t mask = 0;
  for (int lane = 0; lane < 4; ++lane) {
    auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes[lane], wanted)));
    mask |= std::uint64_t(bits) << (16 * lane);
  }
  return mask;
}

// block points to 64 readable bytes.
inline __attribute__((always_inline)) ByteMasks classify(const char *block) {
  __m128i lanes[4];
  for (int lane = 0; lane < 4; ++lane)
    lanes[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * lane));
  return {mask_of(lanes, '\n') | mask_of(lanes, '\r'), mask_of(lanes, ','), mask_of(lanes, '|')};
}
#else
ByteMasks classify(const char *block) {
  ByteMasks masks{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    std::uint64_t bit = std::uint64_t(1) << i;
    masks.line_ends |= block[i] == '\n' || block[i] == '\r' ? bit : 0;
    masks.commas |= block[i] == ',' ? bit : 0;
    masks.bars |= block[i] == '|' ? bit : 0;
  }
  return masks;
}
#endif

// Counts are taken with the processor's POPCNT where it has one; the same code built for the
// baseline calls the compiler's bit-count routine instead.
template <typename Popcount> class Tally {
public:
  inline __attribute__((always_inline)) void add(ByteMasks masks) {
    bars_ += Popcount::count(masks.bars);
    std::uint64_t commas = masks.commas;
    for (std::uint64_t ends = masks.line_ends; ends != 0; ends &= ends - 1) {
      std::uint64_t before_end = (ends & -ends) - 1; // the line's bytes in this block
      line_commas_ += Popcount::count(commas & before_end);
      commas &= ~before_end;
      end_line();
    }
    line_commas_ += Popcount::count(commas);
  }

  VeskArrayBounds finish() {
    end_line();
    std::uint64_t lines = comma_lines_;
    return {lines, lines,         lines, lines,
            lines, bars_ + lines, bars_, std::max<std::uint64_t>(most_commas_ + 1, 3)};
  }

private:
  void end_line() {
    comma_lines_ += line_commas_ != 0;
    most_commas_ = std::max(most_commas_, line_commas_);
    line_commas_ = 0;
  }

  std::uint64_t comma_lines_ = 0, bars_ = 0, most_commas_ = 0, line_commas_ = 0;
};

struct BuiltinPopcount {
  static inline __attribute__((always_inline)) std::uint64_t count(std::uint64_t bits) {
    return std::uint64_t(__builtin_popcountll(bits));
  }
};

template <typename Popcount>
inline __attribute__((always_inline)) VeskArrayBounds measure(const char *at, std::uint64_t left) {
  Tally<Popcount> tally;
  for (; left >= 64; at += 64, left -= 64)
    tally.add(classify(at));
  if (left != 0) {
    // The last bytes go into a zero-filled block: a zero byte belongs to no class.
    char block[64] = {};
    std::memcpy(block, at, left);
    tally.add(classify(block));
  }
  return tally.finish();
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) VeskArrayBounds measure_with_popcnt(const char *at,
                                                                      std::uint64_t left) {
  return measure<BuiltinPopcount>(at, left);
}

bool has_popcnt() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
}
#endif

} // namespace
} // namespace vesk::host

extern "C" VeskArrayBounds vesk_measure_bounds(const void *data, uint64_t len) {
  using namespace vesk::host;
  const char *bytes = len != 0 ? static_cast<const char *>(data) : "";
#if defined(__x86_64__)
  static const bool popcnt = has_popcnt();
  if (popcnt)
    return measure_with_popcnt(bytes, len);
#endif
  return measure<BuiltinPopcount>(bytes, len);
}
