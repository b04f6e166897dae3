// The engines the module parses with, opened through libvesk once per name and kept open.
#pragma once

#include <exception>
#include <string>

#include "vesk/vesk.h"

namespace vesk::python {

// A failure libvesk reported: its status and its one-line message naming the file or engine.
// The module turns it into vesk's Python exceptions.
class VeskFailure : public std::exception {
public:
  VeskFailure(VeskStatus status, std::string message)
      : status_(status), message_(std::move(message)) {}
  VeskFailure(const VeskError &error) : VeskFailure(error.status, error.message) {}

  VeskStatus status() const { return status_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  VeskStatus status_;
  std::string message_;
};

// The engine for vesk_engine_open's argument ("best", "avx2", "generic" or a path). Opened on
// first use and kept for the life of the process: open engines are read-only and any thread may
// parse with them. A failure is not remembered, so a later call tries again. Throws VeskFailure.
// Thread-safe; call it without holding the GIL when the engine may need loading.
const VeskEngine &engine_for(const std::string &which);

} // namespace vesk::python
