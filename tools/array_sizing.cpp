#include "array_sizing.h"

#include <algorithm>
#include <array>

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
enum ByteClass : std::uint8_t { plain, line_end, comma, bar };

constexpr std::array<std::uint8_t, 256> byte_classes = [] {
  std::array<std::uint8_t, 256> classes{};
  classes['\n'] = line_end;
  classes['\r'] = line_end;
  classes[','] = comma;
  classes['|'] = bar;
  return classes;
}();

} // namespace

ArrayBounds measure_array_bounds(std::string_view bytes) {
  std::uint64_t comma_lines = 0, bars = 0, most_commas = 0, line_commas = 0;
  auto end_line = [&] {
    comma_lines += line_commas != 0;
    most_commas = std::max(most_commas, line_commas);
    line_commas = 0;
  };
  for (char byte : bytes) {
    switch (byte_classes[static_cast<unsigned char>(byte)]) {
    case plain:
      break;
    case line_end:
      end_line();
      break;
    case comma:
      ++line_commas;
      break;
    case bar:
      ++bars;
      break;
    }
  }
  end_line();
  return {comma_lines, bars, bars + comma_lines, std::max<std::uint64_t>(most_commas + 1, 3)};
}

} // namespace vesk::tool
