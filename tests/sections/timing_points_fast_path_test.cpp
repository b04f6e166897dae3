// The vector reader of timing-point lines against the general reader, bit for bit, on generated
// lines of every shape the vector reader takes, and on near misses it must decline.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sections/list_sections.h"
#include "support/element_padding.h"

namespace vesk::test {
namespace {

struct LineMasks {
  std::uint64_t commas = 0;
  std::uint64_t non_digits = 0;
};

// The masks the section loop hands over, computed byte by byte (lines of at most 64 bytes).
LineMasks masks_of(std::string_view line) {
  LineMasks masks;
  for (std::size_t i = 0; i < line.size() && i < 64; ++i) {
    if (line[i] == ',')
      masks.commas |= std::uint64_t{1} << i;
    if (line[i] < '0' || line[i] > '9')
      masks.non_digits |= std::uint64_t{1} << i;
  }
  return masks;
}

struct Verdict {
  bool taken = false;    // the vector reader produced a record
  bool accepted = false; // the general reader accepted the line
};

// Runs both readers on the line placed at the very end of a guarded buffer (and, when trailer
// is given, followed by it). The vector reader's record must be the general reader's; the
// general reader must give the same record with the comma mask and with its own search.
Verdict compare_readers(const Implementation &impl, const std::string &line,
                        std::int32_t time_offset, std::string_view trailer = {}) {
  GuardedBuffer buffer(line + std::string(trailer));
  const char *line_end = buffer.data() + line.size();
  LineMasks masks = masks_of(line);
  TimingPoint fast_point{}, general{}, searched{};
  Verdict verdict;
  verdict.taken =
      impl.try_fast_timing_point(buffer.data(), line.size(), masks.commas, masks.non_digits,
                                 time_offset, buffer.end(), fast_point);
  verdict.accepted =
      impl.parse_timing_point_line(buffer.data(), line_end, &masks.commas, time_offset, general);
  bool searched_accepted = generic_implementation().parse_timing_point_line(
      buffer.data(), line_end, nullptr, time_offset, searched);
  EXPECT_EQ(searched_accepted, verdict.accepted) << line;
  if (verdict.accepted && searched_accepted) {
    EXPECT_TRUE(same_point(general, searched)) << line;
  }
  if (verdict.taken) {
    EXPECT_TRUE(verdict.accepted) << line;
    EXPECT_TRUE(same_point(fast_point, general))
        << line << ": " << fast_point.beat_length << " vs " << general.beat_length;
  }
  return verdict;
}

class LineMaker {
public:
  std::string digits(unsigned count) {
    std::string text;
    for (unsigned i = 0; i < count; ++i)
      text += static_cast<char>('0' + random_() % 10);
    return text;
  }
  // A sample set of the given length whose value is below 4 unless high is set.
  std::string sample_set(unsigned length, bool high) {
    std::string text(length - 1, '0');
    return text + static_cast<char>(high ? '4' + random_() % 6 : '0' + random_() % 4);
  }
  std::uint64_t next() { return random_(); }

private:
  std::mt19937_64 random_{20261214};
};

// The vector reader's own tests; an implementation without one has nothing to test here.
class TimingPointVectorReader : public EveryImplementation {
protected:
  void SetUp() override {
    if (!impl().has_vector_readers)
      GTEST_SKIP() << impl().name << " has no vector reader";
  }
};

class TimingPointSections : public EveryImplementation {};

std::string join(const std::vector<std::string> &fields) {
  std::string line;
  for (const std::string &field : fields)
    line += (line.empty() ? "" : ",") + field;
  return line;
}

// "." followed by the digits. Appended rather than `"." + digits`, which GCC 12 at -O3 misreads
// as an overlapping copy.
std::string point_then(const std::string &digits) {
  std::string text = ".";
  text += digits;
  return text;
}

// Beat lengths of the shapes the vector reader takes: optional '-', 1 to 8 integer digits,
// an optional '.' with 0 to 13 fraction digits, at most 18 digits in all.
std::vector<std::string> beat_length_shapes(LineMaker &maker) {
  std::vector<std::string> shapes;
  for (unsigned integer = 1; integer <= 8; ++integer) {
    for (int fraction = -1; fraction <= 13; ++fraction) { // -1: no '.'
      if (integer + (fraction > 0 ? fraction : 0) > 18)
        continue;
      for (const char *sign : {"", "-"}) {
        std::string tail = fraction < 0 ? "" : point_then(std::string(fraction, '9'));
        shapes.push_back(sign + std::string(integer, '9') + tail);
        shapes.push_back(sign + std::string(integer, '0') +
                         (fraction < 0 ? "" : point_then(std::string(fraction, '0'))));
        for (int k = 0; k < 3; ++k)
          shapes.push_back(sign + maker.digits(integer) +
                           (fraction < 0 ? "" : point_then(maker.digits(fraction))));
      }
    }
  }
  // Mantissas around 2^53 = 9007199254740992, and the usual repeating fractions.
  for (const char *text : {"90071992.54740991",
                           "90071992.54740992",
                           "90071992.54740993",
                           "9007199.254740993",
                           "900.7199254740993",
                           "900.7199254740992",
                           "-90071992.5474099",
                           "-9007.199254740995",
                           "1000.0000000000001",
                           "90071992.547409921",
                           "99999999.9999999999",
                           "-99999999.9999999999",
                           "10000000.0000000001",
                           "-0",
                           "-0.",
                           "0.",
                           "-0.0000000000000",
                           "333.333333333333",
                           "-66.6666666666667",
                           "0.1",
                           "0.3",
                           "1.0000000000001",
                           "17.1428571428571",
                           "461.538461538462",
                           "-33.3333333333333"})
    shapes.push_back(text);
  return shapes;
}

TEST_P(TimingPointVectorReader, EveryFieldLengthCombination) {
  LineMaker maker;
  std::vector<std::string> beat_lengths = beat_length_shapes(maker);
  std::size_t taken = 0, lines = 0;
  unsigned next_shape = 0;
  for (unsigned l1 = 1; l1 <= 8; ++l1)
    for (unsigned combo = 0; combo < 4096; ++combo) {
      unsigned len[6];
      for (unsigned k = 0; k < 6; ++k)
        len[k] = 1 + (combo >> (2 * k) & 3);
      bool high_sample_set = maker.next() % 8 == 0;
      std::vector<std::string> fields = {
          maker.digits(l1),     beat_lengths[next_shape++ % beat_lengths.size()],
          maker.digits(len[0]), maker.sample_set(len[1], high_sample_set),
          maker.digits(len[2]), maker.digits(len[3]),
          maker.digits(len[4]), maker.digits(len[5])};
      // All eight fields, and the first six alone (older files) for the first 256 combinations.
      for (std::size_t count : {std::size_t{8}, std::size_t{6}}) {
        if (count == 6 && combo >= 256)
          continue;
        std::string line = join({fields.begin(), fields.begin() + count});
        Verdict verdict = compare_readers(impl(), line, combo % 3 == 0 ? 24 : 0);
        // Only a sample set of 4 or more (which the general reader rejects) is declined.
        EXPECT_EQ(verdict.taken, !high_sample_set) << line;
        taken += verdict.taken;
        ++lines;
      }
    }
  EXPECT_GT(taken, lines / 2);
}

TEST_P(TimingPointVectorReader, EveryBeatLengthShape) {
  LineMaker maker;
  for (const std::string &beat_length : beat_length_shapes(maker)) {
    for (const char *rest : {",4,1,0,100,1,0", ",0,3,99,5,0,8", ",9999,0002,9999,9999,1,9999"}) {
      std::string line = maker.digits(1 + maker.next() % 8) + "," + beat_length + rest;
      Verdict verdict = compare_readers(impl(), line, 24);
      EXPECT_TRUE(verdict.taken) << line;
    }
  }
}

// Near misses: the vector reader must decline each, and the general reader decides.
TEST_P(TimingPointVectorReader, DeclinesEveryOtherShape) {
  const char *lines[] = {
      "100,500",                     // fewer fields
      "100,500,4,1,0",               //
      "100,500,4,1,0,100,1",         // seven fields
      "100,500,4,1,0,100,1,0,",      // nine fields
      "100,500,4,1,0,100,1,0,5",     //
      "123456789,500,4,1,0,100,1,0", // time of 9 digits
      "100,500,12345,1,0,100,1,0",   // meter of 5 digits
      "100,500,4,1,0,10000,1,0",     // volume of 5 digits
      "100,500,4,1,0,100,1,12345",   // effects of 5 digits
      ",500,4,1,0,100,1,0",          // empty time
      "100,,4,1,0,100,1,0",          // empty beat length
      "100,500,,1,0,100,1,0",        // empty meter
      "100,500,4,1,0,100,1,",        // empty effects
      "100,123456789,4,1,0,100,1,0", // 9 integer digits
      "100,.5,4,1,0,100,1,0",        // no integer digit
      "100,-.5,4,1,0,100,1,0",       //
      "100,-,4,1,0,100,1,0",         //
      "100,+500,4,1,0,100,1,0",      // '+'
      "100,--500,4,1,0,100,1,0",     //
      "100,5-00,4,1,0,100,1,0",      //
      "100,5.0.0,4,1,0,100,1,0",     // two points
      "100,5..0,4,1,0,100,1,0",      //
      "100,5e3,4,1,0,100,1,0",       // exponent
      "100,nan,4,1,0,100,0,0",       //
      "-100,500,4,1,0,100,1,0",      // '-' outside the beat length
      "100,500,-4,1,0,100,1,0",      //
      "100,500,4,1,0,100,1,-0",      //
      "1.2.3,500,4,1,0,100,1,0",     // two points in the time
      "1..5,500,4,1,0,100,1,0",      //
      ".5,500,4,1,0,100,1,0",        // no integer digit in the time
      "100,500,4,1,0,100,1.,0",      // '.' outside the time and beat length
      " 100,500,4,1,0,100,1,0",      // blanks
      "100 ,500,4,1,0,100,1,0",      //
      "100,500 ,4,1,0,100,1,0",      //
      "100,500,4,1,0,100,1,0 ",      //
      "100,500,4,1,0,100,1,0\t",     //
      "100,500,4,1,0,1x0,1,0",       // letters
      "100,500,4,1,0,100,x,0",       //
      "100,500,4,4,0,100,1,0",       // sample set 4 and above
      "100,500,4,9,0,100,1,0",       //
      "100,500,4,0004,0,100,1,0",    //
      "100,500,4,10,0,100,1,0",      //
      "1,1,1,1,1,1,1",               // 13 bytes
      "1,1,1,1,1,1,1,",              // 14 bytes, empty effects
      "100,500,4,1,0,",              // six fields: empty volume
      "100,500,4,1,0,10000",         // volume of 5 digits
      "100,500,4,4,0,100",           // sample set 4
      "100,500,4,1,0,1.0",           // '.' in the volume
      "1,1,1,1,1,",                  // 10 bytes
  };
  for (const char *line : lines) {
    Verdict verdict = compare_readers(impl(), line, 0);
    EXPECT_FALSE(verdict.taken) << line;
  }
  // The shortest lines it takes, of eight and of six fields.
  EXPECT_TRUE(compare_readers(impl(), "1,1,1,1,1,1,1,1", 0).taken);
  EXPECT_TRUE(compare_readers(impl(), "1,1,1,1,1,1", 0).taken);
}

// A field of the given number of bytes: random digits, with a '.' at offset point when it lies
// inside.
std::string number_field(LineMaker &maker, unsigned bytes, unsigned point) {
  std::string text = maker.digits(bytes);
  if (point < bytes)
    text[point] = '.';
  return text;
}

// Times and beat lengths of 1 to 20 bytes with the point at every offset or none, the beat length
// with and without '-', beside the usual tail and two others: the reader takes each line exactly
// when both fields have 1 to 8 digits before the point (or in all), whether the one-register
// conversion (up to 16 bytes) or the word-wise one reads it, and its record is the general
// reader's.
TEST_P(TimingPointVectorReader, EveryTimeAndBeatLengthLayout) {
  LineMaker maker;
  for (unsigned bytes = 1; bytes <= 20; ++bytes) {
    for (unsigned point = 0; point <= bytes; ++point) {
      const std::string field = number_field(maker, bytes, point);
      const bool taken = point >= 1 && point <= 8;
      for (const char *tail : {",4,1,0,100,1,0", ",3,2,12,5", ",12,1,0,100,1,0"}) {
        const std::string as_time = field + ",500" + tail;
        EXPECT_EQ(compare_readers(impl(), as_time, 24).taken, taken) << as_time;
        for (const char *sign : {"", "-"}) {
          const std::string as_beat_length = "1234," + std::string(sign) + field + tail;
          EXPECT_EQ(compare_readers(impl(), as_beat_length, 24).taken, taken) << as_beat_length;
        }
      }
    }
  }
}

// Only the line's bytes count: the same lines followed by digits, commas and terminators that
// fall inside the loads give the same verdicts and records.
TEST_P(TimingPointVectorReader, BytesAfterTheLineDoNotMatter) {
  LineMaker maker;
  std::vector<std::string> beat_lengths = beat_length_shapes(maker);
  for (const std::string &beat_length : beat_lengths) {
    std::string line = "1," + beat_length + ",4,1,2,3,1,5";
    Verdict alone = compare_readers(impl(), line, 0);
    for (std::string_view trailer :
         {"9999999999999999", ",1,2,3,4,5,6,7,8", "\n12,34,56", "\r\n-1.5", ".5"}) {
      Verdict followed = compare_readers(impl(), line, 0, trailer);
      EXPECT_EQ(followed.taken, alone.taken) << line << trailer;
    }
  }
}

// Whole sections of generated lines through each implementation and the generic one: the AVX2
// implementation reads most of them with the vector reader, the generic one with the general
// reader alone.
TEST_P(TimingPointSections, SectionsAgreeWithTheGenericImplementation) {
  LineMaker maker;
  std::vector<std::string> beat_lengths = beat_length_shapes(maker);
  std::vector<std::string> extras = {
      "100,500", "  100 , 500",           "100,nan,4,0,0,100,0,0", "bad line", "// comment", "",
      "  \t",    "100,500,4,4,0,100,1,0", "1.5,-2.25,3,1,0,50,0,0"};
  for (const char *terminator : {"\n", "\r\n", "\r"}) {
    std::string text;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < beat_lengths.size(); ++i, ++lines) {
      std::vector<std::string> fields = {maker.digits(1 + maker.next() % 8),
                                         beat_lengths[i],
                                         maker.digits(1 + i % 4),
                                         maker.sample_set(1 + i % 3, i % 11 == 0),
                                         maker.digits(1 + i % 2),
                                         maker.digits(1 + i % 3),
                                         maker.digits(1),
                                         maker.digits(1 + i % 4)};
      text += join(fields) + terminator;
      if (i % 7 == 0)
        text += extras[i / 7 % extras.size()] + terminator;
    }
    text += "12,-100,4,2,1,70,0,1"; // the last line ends at the end of the buffer
    GuardedBuffer buffer(text);
    ListRun tested(lines + 64), expected(lines + 64);
    run_section(tested, Section::timing_points, &impl(), buffer, 24);
    run_section(expected, Section::timing_points, &reference(), buffer, 24);
    EXPECT_TRUE(same_results(tested, expected));
    EXPECT_GT(tested.count, lines / 2);
    EXPECT_EQ(tested.returned, buffer.end());
  }
}

// Random lines over the bytes that matter to either reader, lengths around the 64-byte window:
// every verdict and record of each implementation is the generic implementation's.
TEST_P(TimingPointSections, RandomLinesAgreeWithTheGenericImplementation) {
  const std::string alphabet = "0123456789,,,,,,.-+ \tnaNe1]/\r\n"; // no "[": no header
  std::mt19937_64 random(42);
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    std::size_t length = random() % 90;
    for (std::size_t k = 0; k < length; ++k)
      text += random() % 4 == 0 ? alphabet[random() % alphabet.size()]
                                : static_cast<char>('0' + random() % 10);
    if (length <= 64 && random() % 4 == 0)
      compare_readers(impl(), text.substr(text.size() - length), static_cast<std::int32_t>(i % 30));
    text += i % 2 ? "\n" : "\r\n";
  }
  GuardedBuffer buffer(text);
  ListRun tested(20000), expected(20000);
  run_section(tested, Section::timing_points, &impl(), buffer);
  run_section(expected, Section::timing_points, &reference(), buffer);
  EXPECT_TRUE(same_results(tested, expected));
}

// A last line of every length around the 64-byte window, without a terminator, read through
// the section loop of each implementation: the window never reaches past the buffer and gives the
// same records as the generic implementation.
TEST_P(TimingPointSections, LastLineOfEveryLength) {
  for (std::size_t length = 15; length <= 100; ++length) {
    // Eligible up to 55 bytes: widen the fields one digit at a time; beyond, pad with blanks.
    std::string fields[8] = {"1", "5", "4", "1", "0", "1", "1", "0"};
    const std::size_t widths[8] = {8, 19, 4, 1, 4, 4, 4, 4}; // field 2: 18 digits and "."
    std::size_t current = 15;
    for (std::size_t k = 0; current < length && k < 8; ++k)
      for (; current < length && fields[k].size() < widths[k]; ++current)
        fields[k] += k == 1 && fields[k].size() == 8 ? '.' : '7';
    std::string line = join({fields, fields + 8});
    if (current < length)
      line.insert(line.find(',') + 1, length - current, ' ');
    for (const char *before : {"", "100,500\n"}) {
      GuardedBuffer buffer(before + line);
      ListRun tested(4), expected(4);
      run_section(tested, Section::timing_points, &impl(), buffer);
      run_section(expected, Section::timing_points, &reference(), buffer);
      SCOPED_TRACE(line);
      EXPECT_EQ(line.size(), length);
      EXPECT_EQ(tested.count, *before ? 2u : 1u);
      EXPECT_TRUE(same_results(tested, expected));
    }
  }
}

// Lines of every path of the reader (the usual one, fractional times, long beat lengths, other
// tails, declined and rejected lines) followed by 0 to 96 bytes of line feeds, the buffer
// ending right after them: the section loop hands each line to the reader in the window loop or
// after it, from the buffer or from a padded copy, and the records, padding included, are the
// generic implementation's.
TEST_P(TimingPointSections, LinesCloseToTheBufferEnd) {
  const char *lines[] = {"1,500,4,0,0,100,1,0",
                         "334021.843,-90.9090909090909,4,1,2,71,0,0",
                         "12,-999.9999999999999,4,2,1,70,0,1",
                         "5,0.5,4,1,123,5,1,99",
                         "1.,-5.,1,1,1,1",
                         "12345678.1234567,-12345678.1234567,3,3,99,999,0,9",
                         "9,500,4,4,0,100,1,0",
                         "1.2.3,5,4,1,0,100,1,0",
                         "-1,500,4,0,0,100,1,0",
                         "100,500"};
  for (const char *line : lines) {
    for (std::size_t feeds = 0; feeds <= 96; ++feeds) {
      GuardedBuffer buffer(line + std::string(feeds, '\n'));
      ListRun tested(4), expected(4);
      fill_with_pattern(tested.timing_points);
      run_section(tested, Section::timing_points, &impl(), buffer, 24);
      run_section(expected, Section::timing_points, &reference(), buffer, 24);
      SCOPED_TRACE(line);
      EXPECT_TRUE(same_results(tested, expected)) << feeds;
      expect_zero_bytes(tested.timing_points, tested.count, offsetof(TimingPoint, uninherited) + 1,
                        offsetof(TimingPoint, effects), "point");
    }
  }
}

VESK_TEST_EVERY_IMPLEMENTATION(TimingPointVectorReader);
VESK_TEST_EVERY_IMPLEMENTATION(TimingPointSections);

} // namespace
} // namespace vesk::test
