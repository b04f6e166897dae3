#include "engines.h"

#include <map>
#include <mutex>

namespace vesk::python {

const VeskEngine &engine_for(const std::string &which) {
  static std::mutex mutex;
  // Never freed: closing an engine at interpreter exit could unload code that a thread of
  // another extension still runs, and the process is about to drop it anyway.
  static auto *engines = new std::map<std::string, VeskEngine *>;
  std::lock_guard lock(mutex);
  if (auto found = engines->find(which); found != engines->end())
    return *found->second;
  VeskError error{};
  VeskEngine *engine = nullptr;
  if (vesk_engine_open(which.c_str(), &engine, &error) != VESK_OK)
    throw VeskFailure(error);
  engines->emplace(which, engine);
  return *engine;
}

} // namespace vesk::python
