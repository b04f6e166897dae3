// The real-number scanners against fast_float called directly and against strtod, on field
// texts as they stand in timing-point and hit-object lines. Each text is its own buffer, so
// every scanner sees its end right after the last digit (the byte-wise near-end case).
#include <benchmark/benchmark.h>

#include <fast_float/fast_float.h>

#include <cstdlib>
#include <string>

#include "number/real_fields.h"

// The build without fast paths, linked beside the primary one.
namespace vesk::plain {
const char *scan_double(const char *start, const char *end, double &out);
} // namespace vesk::plain

namespace {

const char *const field_texts[] = {
    "333.333333333333", "-66.6666666666667", "140.000005340576", "12345", "0.7", "256"};
constexpr int field_text_count = 6;

template <class Parse> void scan_texts(benchmark::State &state, Parse parse) {
  std::string text = field_texts[state.range(0)];
  const char *begin = text.data();
  const char *end = begin + text.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(begin);
    benchmark::DoNotOptimize(parse(begin, end));
  }
  state.SetLabel(text);
}

double vesk_scan_double(const char *begin, const char *end) {
  double value;
  return vesk::fast::scan_double(begin, end, value) == begin ? -1 : value;
}

double vesk_plain_scan_double(const char *begin, const char *end) {
  double value;
  return vesk::plain::scan_double(begin, end, value) == begin ? -1 : value;
}

float vesk_scan_float_bounded(const char *begin, const char *end) {
  float value;
  return vesk::fast::scan_float_bounded(begin, end, value, 131072.0f) == begin ? -1 : value;
}

template <class T> T fast_float_from_chars(const char *begin, const char *end) {
  T value;
  return fast_float::from_chars(begin, end, value).ec == std::errc() ? value : -1;
}

// strtod needs a terminated text; the benchmark's texts are terminated std::strings.
double c_strtod(const char *begin, const char *) {
  char *stop;
  return std::strtod(begin, &stop);
}

} // namespace

BENCHMARK_CAPTURE(scan_texts, vesk_scan_double, vesk_scan_double)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, vesk_plain_scan_double, vesk_plain_scan_double)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, fast_float_double, fast_float_from_chars<double>)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, vesk_scan_float_bounded, vesk_scan_float_bounded)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, fast_float_float, fast_float_from_chars<float>)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, strtod, c_strtod)->DenseRange(0, field_text_count - 1);

BENCHMARK_MAIN();
