/*
 * report copies a status and a message into a caller's VeskError when one is given, cutting the
 * message so its terminating zero always fits, and returns the status. report_ok clears the error.
 * The C entry points map statuses to fixed names and return the version string.
 */
#include "error_report.h"

#include <algorithm>
#include <cstring>

namespace vesk::host {

VeskStatus report(VeskError *error, VeskStatus status, const std::string &message) {
  if (error != nullptr) {
    error->status = status;
    // One byte is kept for the terminator, so a message as long as the buffer or longer keeps one
    // character fewer than the buffer holds.
    std::size_t length = std::min(message.size(), sizeof error->message - 1);
    std::memcpy(error->message, message.data(), length);
    error->message[length] = '\0';
  }
  return status;
}

VeskStatus report_ok(VeskError *error) { return report(error, VESK_OK, ""); }

} // namespace vesk::host

extern "C" const char *vesk_status_name(VeskStatus status) {
  switch (status) {
  case VESK_OK:
    return "ok";
  case VESK_ERROR_ARGUMENT:
    return "argument";
  case VESK_ERROR_OUT_OF_MEMORY:
    return "out of memory";
  case VESK_ERROR_FILE:
    return "file";
  case VESK_ERROR_NOT_BEATMAP:
    return "not a beatmap";
  case VESK_ERROR_CPU:
    return "processor";
  case VESK_ERROR_ENGINE_MISSING:
    return "engine missing";
  case VESK_ERROR_ENGINE_LOAD:
    return "engine load";
  case VESK_ERROR_ENGINE_ABI:
    return "engine ABI";
  case VESK_ERROR_ENGINE_CONTRACT:
    return "engine contract";
  }
  // A value outside the listed statuses gives "unknown".
  return "unknown";
}

extern "C" const char *vesk_version(void) { return VESK_VERSION; }
