// Filling a VeskError: the one way every libvesk function reports a failure.
#pragma once

#include <string>

#include "vesk/vesk.h"

namespace vesk::host {

// Writes status and message into error (when given; the message is cut to fit) and returns the
// status, so that a failing path reads `return report(error, ...)`.
VeskStatus report(VeskError *error, VeskStatus status, const std::string &message);

// Clears error to VESK_OK with an empty message.
VeskStatus report_ok(VeskError *error);

// A failure on its way up through internal code, turned into a VeskError at the C boundary.
struct Failure {
  VeskStatus status;
  std::string message;
};

} // namespace vesk::host
