// The end of vesk check: totals as text for people, or as JSON for scripts.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "check_runner.h"

namespace vesk::tool {

void print_summary(std::ostream &out, const CheckTotals &totals);

nlohmann::ordered_json summary_to_json(const CheckTotals &totals);

// Megabytes (10^6 bytes) per second of wall time; 0 when too fast to measure.
double megabytes_per_second(const CheckTotals &totals);

} // namespace vesk::tool
