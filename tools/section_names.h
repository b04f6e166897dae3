// Section masks from and to the section names used on the command line and in the output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::tool {

// Every section, unrecognised headers skipped rather than ending the parse.
inline constexpr std::uint64_t all_sections_mask = 0x1FEull | (1ull << 9);

// names: comma-separated section names ("General,HitObjects"), letter case ignored, "all" for
// every section. Unrecognised headers are always skipped. Throws std::invalid_argument naming
// the unknown section.
std::uint64_t section_mask_from_names(const std::string &names);

// Names of the sections asked for by mask, in file order.
std::vector<std::string> section_names_in_mask(std::uint64_t mask);

// The accepted names, for help texts.
std::string section_name_list();

} // namespace vesk::tool
