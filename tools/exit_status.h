// The tool's exit statuses. Scripts rely on them, so the numbers never change meaning.
#pragma once

namespace vesk::tool {

enum ExitStatus : int {
  exit_ok = 0,
  exit_rejected_values = 1, // check: at least one file had rejected values
  exit_usage = 2,           // bad command line
  exit_input_error = 3,     // at least one input could not be read; wins over 1
  exit_unsupported_cpu = 4, // processor lacks AVX2, BMI1, BMI2 or POPCNT
  exit_library_error = 5,   // engine library missing, not loadable or of another ABI
  exit_internal_error = 6,  // out of memory, output failure or another unexpected fault
};

} // namespace vesk::tool
