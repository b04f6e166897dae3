// The real-number scanners against fast_float called directly and against strtod, on field
// texts as they stand in timing-point and hit-object lines. Each text is its own buffer, so
// every scanner sees its end right after the last digit (the byte-wise near-end case).
#include <benchmark/benchmark.h>

#include <fast_float/fast_float.h>

#include <cstdlib>
#include <string>

#include "implementation.h"
#include "run_benchmarks.h"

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

// The scanners of every implementation, registered by main.
void register_vesk_scanners(const vesk::Implementation *impl) {
  std::string name = impl->name;
  benchmark::RegisterBenchmark(("scan_texts/vesk_scan_double/" + name).c_str(),
                               [impl](benchmark::State &state) {
                                 scan_texts(state, [impl](const char *begin, const char *end) {
                                   double value;
                                   return impl->scan_double(begin, end, value) == begin ? -1
                                                                                        : value;
                                 });
                               })
      ->DenseRange(0, field_text_count - 1);
  benchmark::RegisterBenchmark(
      ("scan_texts/vesk_scan_float_bounded/" + name).c_str(),
      [impl](benchmark::State &state) {
        scan_texts(state, [impl](const char *begin, const char *end) {
          float value;
          return impl->scan_float_bounded(begin, end, value, 131072.0f) == begin ? -1 : value;
        });
      })
      ->DenseRange(0, field_text_count - 1);
}

template <class T> T fast_float_from_chars(const char *begin, const char *end) {
  T value;
  return fast_float::from_chars(begin, end, value).ec == std::errc() ? value : -1;
}

// The same call kept out of line, as the scanners are: separates the cost of the call itself
// from the cost of the conversion.
template <class T>
[[gnu::noinline]] T fast_float_from_chars_out_of_line(const char *begin, const char *end) {
  return fast_float_from_chars<T>(begin, end);
}

// strtod needs a terminated text; the benchmark's texts are terminated std::strings.
double c_strtod(const char *begin, const char *) {
  char *stop;
  return std::strtod(begin, &stop);
}

} // namespace

BENCHMARK_CAPTURE(scan_texts, fast_float_double, fast_float_from_chars<double>)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, fast_float_double_out_of_line,
                  fast_float_from_chars_out_of_line<double>)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, fast_float_float, fast_float_from_chars<float>)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, fast_float_float_out_of_line,
                  fast_float_from_chars_out_of_line<float>)
    ->DenseRange(0, field_text_count - 1);
BENCHMARK_CAPTURE(scan_texts, strtod, c_strtod)->DenseRange(0, field_text_count - 1);

int main(int argc, char **argv) {
  for (const vesk::Implementation *impl : vesk::available_implementations())
    register_vesk_scanners(impl);
  return vesk::bench::run_registered_benchmarks(argc, argv);
}
