// A short reason class for a line the engine rejected, read from the line's shape. The verdict
// (rejected or not) is never decided here, only how to describe it to a person.
#pragma once

#include <cstdint>
#include <string_view>

#include "line_judge.h"

namespace vesk::host {

// section: 1 [General] ... 8 [HitObjects]. judge answers follow-up questions about variants
// of the line (a hit object without its tail).
VeskReason classify_rejected_line(LineJudge &judge, std::uint32_t section, std::string_view line);

} // namespace vesk::host
