// Reading one line of a map alone through the engine: the verdict on that line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/vesk.h"

namespace vesk::host {

// Reads one line alone, after the map's version line and its section's header, into arrays
// reused from line to line.
class LineJudge {
public:
  LineJudge(const EngineDescriptor &engine, std::int32_t format_version)
      : engine_(engine),
        version_line_("qel file format v" + std::to_string(format_version) + "\n") {}

  struct Counts {
    std::int32_t invalid, ignored;
  };

  Counts read(std::uint32_t section, std::string_view line);
  bool accepts(std::uint32_t section, std::string_view line);

private:
  template <typename Element>
  static void attach(ArraySlot &slot, std::vector<Element> &storage, std::uint64_t capacity);

  const EngineDescriptor &engine_;
  std::string version_line_, text_;
  std::vector<BreakPeriod> breaks_;
  std::vector<std::uint32_t> colours_;
  std::vector<TimingPoint> timing_points_;
  std::vector<HitObject> hit_objects_;
  std::vector<SliderRecord> sliders_;
  std::vector<PathSegment> segments_;
  std::vector<PathPoint> points_;
  std::vector<double> presets_;
};

} // namespace vesk::host
