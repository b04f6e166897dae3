// Handler shapes that several key tables share, each bound to its record field at compile time.
#pragma once

#include <cstdint>

#include "number/int_fields.h"
#include "number/real_fields.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Text values are kept as spans into the host's buffer; never rejected, also when empty.
template <TextSpan BeatmapRecord::*Field> bool store_span(BeatmapRecord &record, TextSpan value) {
  record.*Field = value;
  return true;
}

template <std::int32_t BeatmapRecord::*Field>
bool store_int32(BeatmapRecord &record, TextSpan value) {
  std::int32_t n;
  if (!parse_int32_field(value, n))
    return false;
  record.*Field = n;
  return true;
}

// An integer flag: 1 is true, every other integer false; anything else is rejected.
template <bool BeatmapRecord::*Field> bool store_int_flag(BeatmapRecord &record, TextSpan value) {
  std::int32_t n;
  if (!parse_int32_field(value, n))
    return false;
  record.*Field = n == 1;
  return true;
}

// A single-precision value, kept widened; Clamp maps the accepted value.
template <double BeatmapRecord::*Field, double (*Clamp)(double)>
bool store_float(BeatmapRecord &record, TextSpan value) {
  float x;
  if (!parse_float_field(value, x))
    return false;
  record.*Field = Clamp(static_cast<double>(x));
  return true;
}

template <double BeatmapRecord::*Field, double (*Clamp)(double)>
bool store_double(BeatmapRecord &record, TextSpan value) {
  double x;
  if (!parse_double_field(value, x))
    return false;
  record.*Field = Clamp(x);
  return true;
}

constexpr double unclamped(double x) { return x; }

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
