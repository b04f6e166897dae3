/*
 * Chooses what libvesk opens, in this order: the --library path, then a non-empty
 * VESK_ENGINE_LIBRARY, then the engine name. It then turns each failing open status into the
 * tool's exit status, carried by EngineOpenError.
 */
#include "engine_choice.h"

#include <cstdlib>

#include "exit_status.h"

namespace vesk::tool {
namespace {

// A library given by the user is always a file, even without a slash in its name.
std::string as_file_path(const std::string &path) {
  // "maps.so" becomes "./maps.so"; "lib/maps.so" and "/abs/maps.so" are kept as given.
  return path.find('/') == std::string::npos ? "./" + path : path;
}

std::string chosen_library(const std::string &library, const std::string &engine_name) {
  if (!library.empty())
    return as_file_path(library);
  // A variable that is set but empty counts as unset.
  if (const char *from_environment = std::getenv("VESK_ENGINE_LIBRARY");
      from_environment != nullptr && *from_environment != '\0')
    return as_file_path(from_environment);
  // The engine name is passed on as a name, never made into a path.
  return engine_name;
}

} // namespace

Engine open_engine(const std::string &library, const std::string &engine_name) {
  VeskEngine *engine = nullptr;
  VeskError error;
  VeskStatus status =
      vesk_engine_open(chosen_library(library, engine_name).c_str(), &engine, &error);
  if (status == VESK_OK)
    return Engine(engine);
  if (status == VESK_ERROR_CPU)
    throw EngineOpenError(error.message, exit_unsupported_cpu);
  if (status == VESK_ERROR_ARGUMENT)
    throw EngineOpenError(error.message, exit_usage);
  if (status == VESK_ERROR_OUT_OF_MEMORY)
    throw EngineOpenError(error.message, exit_internal_error);
  // Any status not matched above, including ones this code does not know, counts as a library
  // fault.
  throw EngineOpenError(error.message, exit_library_error);
}

} // namespace vesk::tool
