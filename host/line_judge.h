// Reading one line of a map alone through the engine: the verdict on that line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record_storage.h"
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
  const EngineDescriptor &engine_;
  std::string version_line_, text_;
  RecordStorage arrays_;
};

} // namespace vesk::host
