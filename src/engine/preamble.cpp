#include "engine/preamble.h"

#include <cstdint>
#include <cstring>

#include "number/digit_rule.h"
#include "text/block_load.h"
#include "text/line_scanner.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

constexpr char version_literal[] = "qel file format v";
constexpr std::size_t version_literal_length = sizeof(version_literal) - 1;
static_assert(version_literal_length == 17);

// p has at least 17 bytes before line_end.
bool matches_literal(const char *p, const char *line_end) {
#if VESK_HAS_AVX2
  // First 16 bytes in one comparison, the 17th alone.
  __m128i literal = _mm_loadu_si128(reinterpret_cast<const __m128i *>(version_literal));
  __m128i text = load_block16(p, line_end);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(text, literal)) == 0xFFFF && p[16] == version_literal[16];
#else
  (void)line_end;
  return std::memcmp(p, version_literal, version_literal_length) == 0;
#endif
}

// The first full occurrence of the literal in [p, line_end), or nullptr. Candidates overlap: a
// failed one resumes the search at its second byte.
const char *find_version_literal(const char *p, const char *line_end) {
  while (static_cast<std::size_t>(line_end - p) >= version_literal_length) {
    std::size_t span = static_cast<std::size_t>(line_end - p) - version_literal_length + 1;
    const void *hit = std::memchr(p, version_literal[0], span);
    if (hit == nullptr)
      return nullptr;
    const char *candidate = static_cast<const char *>(hit);
    if (matches_literal(candidate, line_end))
      return candidate;
    p = candidate + 1;
  }
  return nullptr;
}

// The number saturated to 64 bits and then clamped to 32 bits.
std::int32_t clamp_version(std::int64_t value) {
  if (value < INT32_MIN)
    return INT32_MIN;
  if (value > INT32_MAX)
    return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

} // namespace

void read_format_version(BeatmapRecord &record, const char *line, std::size_t length) {
  const char *line_end = line + length;
  const char *literal = find_version_literal(line, line_end);
  if (literal == nullptr)
    return;
  // Only the first occurrence counts, whether or not a number follows it.
  SignedRun number = read_signed_run(literal + version_literal_length, line_end);
  if (number.present)
    record.format_version = clamp_version(number.value);
}

const char *read_preamble(const char *start, const char *end, BeatmapRecord &record) {
  return scan_section_lines(start, end, [&record](const char *line, std::size_t length) {
    read_format_version(record, line, length);
  });
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
