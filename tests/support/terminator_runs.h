// Runs of CR and LF bytes in every order, as the section loops meet them between lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vesk::test {

// Every string of 1 to max_length bytes, each a CR or an LF.
inline std::vector<std::string> terminator_runs(std::size_t max_length) {
  std::vector<std::string> runs;
  for (std::size_t n = 1; n <= max_length; ++n)
    for (unsigned bits = 0; bits < (1u << n); ++bits) {
      std::string run;
      for (std::size_t i = 0; i < n; ++i)
        run += (bits >> i) & 1 ? '\r' : '\n';
      runs.push_back(run);
    }
  return runs;
}

} // namespace vesk::test
