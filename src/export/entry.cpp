// The shared library's one exported symbol.
#include "engine/driver.h"

extern "C" __attribute__((visibility("default"))) const EngineDescriptor *vesk_engine_v2(void) {
  return vesk::engine_descriptor();
}
