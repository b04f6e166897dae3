#include "engine/preamble.h"

#include <cstdint>
#include <cstring>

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

// Decimal digits into 64 bits, sticking at the largest value once it would overflow.
// Returns the byte after the last digit.
const char *read_saturating_digits(const char *p, const char *line_end, std::uint64_t &value) {
  constexpr std::uint64_t max = UINT64_MAX;
  std::uint64_t accumulator = 0;
  for (; p < line_end && *p >= '0' && *p <= '9'; ++p) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    if (accumulator > max / 10 || (accumulator == max / 10 && digit > max % 10)) {
      accumulator = max;
      while (p < line_end && *p >= '0' && *p <= '9')
        ++p;
      break;
    }
    accumulator = accumulator * 10 + digit;
  }
  value = accumulator;
  return p;
}

// The magnitude with its sign, saturated to 64 bits and then clamped to 32 bits.
std::int32_t clamp_version(std::uint64_t magnitude, bool negative) {
  std::int64_t wide;
  if (negative)
    wide = magnitude > static_cast<std::uint64_t>(INT64_MAX)
               ? INT64_MIN
               : -static_cast<std::int64_t>(magnitude);
  else
    wide = magnitude >= static_cast<std::uint64_t>(INT64_MAX)
               ? INT64_MAX
               : static_cast<std::int64_t>(magnitude);
  if (wide < INT32_MIN)
    return INT32_MIN;
  if (wide > INT32_MAX)
    return INT32_MAX;
  return static_cast<std::int32_t>(wide);
}

} // namespace

void read_format_version(BeatmapRecord &record, const char *line, std::size_t length) {
  const char *line_end = line + length;
  const char *literal = find_version_literal(line, line_end);
  if (literal == nullptr)
    return;
  // Only the first occurrence counts, whether or not a number follows it.
  const char *p = literal + version_literal_length;
  bool negative = false;
  if (p < line_end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t magnitude = 0;
  const char *digits_end = read_saturating_digits(p, line_end, magnitude);
  if (digits_end == p)
    return;
  record.format_version = clamp_version(magnitude, negative);
}

const char *read_preamble(const char *start, const char *end, BeatmapRecord &record) {
  return scan_section_lines(start, end, [&record](const char *line, std::size_t length) {
    read_format_version(record, line, length);
  });
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
