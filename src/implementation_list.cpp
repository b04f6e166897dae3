// The list of implementations. Compiled without any instruction-set flag (it is not part of an
// implementation), so that asking the processor is safe on every processor.
#include "implementation.h"

namespace vesk {
namespace {

#if defined(__x86_64__)
// What the AVX2 implementation's code may use.
bool cpu_runs_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#endif

struct ImplementationList {
  const Implementation *entries[2];
  std::size_t count;
};

ImplementationList make_list() {
  ImplementationList list{{}, 0};
#if defined(__x86_64__)
  if (cpu_runs_avx2())
    list.entries[list.count++] = &avx2::implementation;
#endif
  list.entries[list.count++] = &generic::implementation;
  return list;
}

} // namespace

std::span<const Implementation *const> available_implementations() {
  static const ImplementationList list = make_list();
  return {list.entries, list.count};
}

const Implementation &generic_implementation() { return generic::implementation; }

} // namespace vesk
