// Whether this processor can run the AVX2 build of the engine.
#pragma once

#include <string>

namespace vesk::tool {

// Names of the required features that the processor lacks, comma-separated; empty when it has
// them all (AVX2, BMI1, BMI2, POPCNT).
std::string missing_cpu_features();

} // namespace vesk::tool
