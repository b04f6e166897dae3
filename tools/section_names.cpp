/*
 * Converts between command-line section names and a bit mask where section i of the name table
 * owns bit i + 1, and bit 9 asks the parser to skip unrecognised headers. Parsing splits a comma
 * list, trims it, and matches each name case-insensitively. Formatting walks the same table, so
 * both directions agree on the order.
 */
#include "section_names.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace vesk::tool {
namespace {

// Index i names the section of mask bit i + 1.
constexpr std::array<std::string_view, 8> section_names = {
    "General", "Editor",       "Metadata", "Difficulty",
    "Events",  "TimingPoints", "Colours",  "HitObjects"};

constexpr std::uint64_t skip_unknown_bit = 1ull << 9;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Throws on an unknown name, so one typo rejects the whole list.
std::uint64_t bit_of_name(std::string_view name) {
  if (equal_ignoring_case(name, "all"))
    return all_sections_mask;
  for (std::size_t i = 0; i < section_names.size(); ++i)
    if (equal_ignoring_case(name, section_names[i]))
      return 1ull << (i + 1);
  throw std::invalid_argument("unknown section '" + std::string(name) +
                              "' (known: " + section_name_list() + ")");
}

} // namespace

std::uint64_t section_mask_from_names(const std::string &names) {
  // Bit 9 is always set, so "General, HitObjects" gives 0x2 | 0x100 | 0x200 = 0x302.
  std::uint64_t mask = skip_unknown_bit;
  std::string_view rest = names;
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    while (!name.empty() && name.front() == ' ')
      name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
      name.remove_suffix(1);
    // Empty pieces from ",," or a trailing comma are ignored rather than rejected.
    if (!name.empty())
      mask |= bit_of_name(name);
    if (comma == std::string_view::npos)
      break;
    rest.remove_prefix(comma + 1);
  }
  // Only the skip bit is left when every piece was empty, for example "" or " , ".
  if (mask == skip_unknown_bit)
    throw std::invalid_argument("no section named");
  return mask;
}

std::vector<std::string> section_names_in_mask(std::uint64_t mask) {
  std::vector<std::string> names;
  // Bit 0 and bit 9 have no table entry, so they never produce a name.
  for (std::size_t i = 0; i < section_names.size(); ++i)
    if (mask & (1ull << (i + 1)))
      names.emplace_back(section_names[i]);
  return names;
}

std::string section_name_list() {
  std::string list;
  for (std::string_view name : section_names)
    list.append(list.empty() ? "" : ", ").append(name);
  // Yields "General, Editor, …, HitObjects, all".
  return list + ", all";
}

} // namespace vesk::tool
