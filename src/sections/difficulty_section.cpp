#include "sections/difficulty_section.h"

#include "sections/field_handlers.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

namespace {

// Below the lower limit gives the limit, else the smaller of the upper limit and x; so -0 passes
// through a lower limit of 0.
constexpr double clamp(double x, double lo, double hi) { return x < lo ? lo : (hi < x ? hi : x); }

constexpr double clamp_zero_to_ten(double x) { return clamp(x, 0.0, 10.0); }
constexpr double clamp_slider_multiplier(double x) { return clamp(x, 0.4, 3.6); }
constexpr double clamp_slider_tick_rate(double x) { return clamp(x, 0.5, 8.0); }

using R = BeatmapRecord;

// Entry order fixes the slot layout. CircleSize is clamped by the driver once mode is known.
constexpr KeyEntry difficulty_key_list[] = {
    {"HPDrainRate", store_float<&R::hp_drain_rate, clamp_zero_to_ten>},
    {"CircleSize", store_float<&R::circle_size, unclamped>},
    {"OverallDifficulty", store_float<&R::overall_difficulty, clamp_zero_to_ten>},
    {"SliderMultiplier", store_double<&R::slider_multiplier, clamp_slider_multiplier>},
    {"SliderTickRate", store_double<&R::slider_tick_rate, clamp_slider_tick_rate>},
};

// Held by the driver until the parse ends, where a missing value falls back to
// overall_difficulty whatever the order of the two lines.
void read_approach_rate(const DifficultyContext &context, TextSpan value) {
  float x;
  if (!parse_float_field(value, x)) {
    count_invalid_value(context.record);
    return;
  }
  context.pending_approach_rate.value = clamp_zero_to_ten(static_cast<double>(x));
  context.pending_approach_rate.present = true;
}

} // namespace

constexpr KeyTable<5> difficulty_keys = make_keyword_table(difficulty_key_list);
static_assert(difficulty_keys.slots.size() == 16 && difficulty_keys.max_key_length == 17);

const char *read_difficulty_section(SectionInput input, const DifficultyContext &context) {
  auto approach_rate = [&context](TextSpan key, TextSpan value) {
    if (!span_equals(key, "ApproachRate"))
      return false;
    read_approach_rate(context, value);
    return true;
  };
  return read_key_value_section(input, context.record, difficulty_keys, approach_rate);
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
