#include "array_sizing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace vesk::tool {
namespace {

// Why these bounds hold:
// - Lines end at CR or at LF, as the engine splits them; every element of breaks, combo
//   colours, timing points, hit objects and sliders comes from its own line, and every such line
//   holds at least one comma. So lines with a comma bound each of those arrays.
// - Every slider point follows its own '|' (a refused slider's points are overwritten by the
//   next line, they never add up), so the '|' count bounds slider_points.
// - A slider closes a segment at each curve change, which needs a '|', and at most one more at
//   its end: '|' count plus slider lines bounds slider_segments.
// - A VelocityPresets line holds at most its comma count plus one items; the default presets
//   need 3.
//
// The pass runs before the engine and must not cost as much: it reads 64 bytes per step with
// SSE2 (every x86-64 processor has it; this file is built for the baseline, like the rest of the
// tool) and visits only line ends one by one.

struct ByteMasks {
  std::uint64_t line_ends, commas, bars; // bit i: byte i of the block
};

std::uint64_t mask_of(const __m128i (&lanes)[4], char byte) {
  __m128i wanted = _mm_set1_epi8(byte);
  std::uint64_t mask = 0;
  for (int lane = 0; lane < 4; ++lane) {
    auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes[lane], wanted)));
    mask |= std::uint64_t(bits) << (16 * lane);
  }
  return mask;
}

// block points to 64 readable bytes.
ByteMasks classify(const char *block) {
  __m128i lanes[4];
  for (int lane = 0; lane < 4; ++lane)
    lanes[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * lane));
  return {mask_of(lanes, '\n') | mask_of(lanes, '\r'), mask_of(lanes, ','), mask_of(lanes, '|')};
}

class Tally {
public:
  // The tool runs this only after it has found POPCNT on the processor; without the attribute
  // every count would be a call into the compiler's runtime library.
  __attribute__((target("popcnt"))) void add(ByteMasks masks) {
    bars_ += std::uint64_t(__builtin_popcountll(masks.bars));
    std::uint64_t commas = masks.commas;
    for (std::uint64_t ends = masks.line_ends; ends != 0; ends &= ends - 1) {
      std::uint64_t before_end = (ends & -ends) - 1; // the line's bytes in this block
      line_commas_ += std::uint64_t(__builtin_popcountll(commas & before_end));
      commas &= ~before_end;
      end_line();
    }
    line_commas_ += std::uint64_t(__builtin_popcountll(commas));
  }

  ArrayBounds finish() {
    end_line();
    return {comma_lines_, bars_, bars_ + comma_lines_,
            std::max<std::uint64_t>(most_commas_ + 1, 3)};
  }

private:
  void end_line() {
    comma_lines_ += line_commas_ != 0;
    most_commas_ = std::max(most_commas_, line_commas_);
    line_commas_ = 0;
  }

  std::uint64_t comma_lines_ = 0, bars_ = 0, most_commas_ = 0, line_commas_ = 0;
};

} // namespace

ArrayBounds measure_array_bounds(std::string_view bytes) {
  Tally tally;
  const char *at = bytes.data();
  std::size_t left = bytes.size();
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

} // namespace vesk::tool
