// The engine the tool parses with, opened through libvesk.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "vesk/vesk.h"

namespace vesk::tool {

// No engine could be opened. what() is one line; exit_status is the tool's status for it
// (the processor cannot run the engine, or the library is missing, broken or of another ABI).
class EngineOpenError : public std::runtime_error {
public:
  EngineOpenError(const std::string &message, int exit_status)
      : std::runtime_error(message), exit_status(exit_status) {}
  int exit_status;
};

struct EngineCloser {
  void operator()(VeskEngine *engine) const { vesk_engine_close(engine); }
};
using Engine = std::unique_ptr<VeskEngine, EngineCloser>;

// library: from --library, empty if not given; else $VESK_ENGINE_LIBRARY; else engine_name
// ("best", "avx2" or "generic") among the engines beside libvesk. Throws EngineOpenError.
Engine open_engine(const std::string &library, const std::string &engine_name);

} // namespace vesk::tool
