#include "cpu_features.h"

#include <string>

#include "vesk/vesk.h"

namespace vesk::host {
namespace {

std::string find_missing_features() {
#if defined(__x86_64__)
  // libvesk is built without the engine's instruction-set flags, so this test runs anywhere.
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
#else
  return "an x86-64 processor";
#endif
}

} // namespace

const char *missing_avx2_features() {
  static const std::string missing = find_missing_features(); // the processor never changes
  return missing.c_str();
}

} // namespace vesk::host

extern "C" const char *vesk_missing_avx2_features(void) {
  return vesk::host::missing_avx2_features();
}
