// The shared library's one exported symbol; built once per implementation, beside its core.
#include "engine/driver.h"

extern "C" __attribute__((visibility("default"))) const EngineDescriptor *vesk_engine_v2(void) {
  return vesk::VESK_IMPLEMENTATION::engine_descriptor();
}
