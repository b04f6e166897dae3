#include "cpu_features.h"

namespace vesk::tool {

std::string missing_cpu_features() {
  // This file is built without the engine's instruction-set flags, so the test itself runs on
  // any x86-64 processor.
  __builtin_cpu_init();
  std::string missing;
  auto require = [&missing](bool present, const char *name) {
    if (present)
      return;
    if (!missing.empty())
      missing += ", ";
    missing += name;
  };
  require(__builtin_cpu_supports("avx2"), "AVX2");
  require(__builtin_cpu_supports("bmi"), "BMI1");
  require(__builtin_cpu_supports("bmi2"), "BMI2");
  require(__builtin_cpu_supports("popcnt"), "POPCNT");
  return missing;
}

} // namespace vesk::tool
