// Finds libvesk_engine_avx2, loads it with dlopen and hands out its engine descriptor.
#pragma once

#include <stdexcept>
#include <string>

#include "vesk/engine.h"

namespace vesk::tool {

// The library could not be found, loaded, or is of another ABI. what() is one line.
class EngineLoadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class EngineLibrary {
public:
  // explicit_path: from --library, empty if not given. Otherwise VESK_ENGINE_LIBRARY, then the
  // places a build or an install puts the library relative to this executable.
  explicit EngineLibrary(const std::string &explicit_path);
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary &) = delete;
  EngineLibrary &operator=(const EngineLibrary &) = delete;

  const EngineDescriptor &engine() const { return *engine_; }
  const std::string &path() const { return path_; }

private:
  void *handle_ = nullptr;
  const EngineDescriptor *engine_ = nullptr;
  std::string path_;
};

} // namespace vesk::tool
