// Static keyword tables: open addressing over 32-bit FNV-1a hashes, filled at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "config.h"
#include "text/block_load.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

inline constexpr std::uint32_t fnv_offset_basis = 2166136261u;
inline constexpr std::uint32_t fnv_prime = 16777619u;

// Byte-wise FNV-1a; the reference form, also used to build the tables at compile time.
constexpr std::uint32_t fnv1a32_bytewise(const char *data, std::size_t length) {
  std::uint32_t hash = fnv_offset_basis;
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= fnv_prime;
  }
  return hash;
}

// Same result as the byte-wise form; takes eight bytes per step, then the rest one at a time.
inline std::uint32_t fnv1a32(const char *data, std::size_t length) {
  std::uint32_t hash = fnv_offset_basis;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word = load_known_word8(data + i);
    for (int k = 0; k < 8; ++k) {
      hash = (hash ^ static_cast<std::uint32_t>(word & 0xFF)) * fnv_prime;
      word >>= 8;
    }
  }
  for (; i < length; ++i)
    hash = (hash ^ static_cast<unsigned char>(data[i])) * fnv_prime;
  return hash;
}

template <class Value> struct KeywordEntry {
  std::string_view name;
  Value value; // an id (value tables, section table) or a handler (key and event tables)
  std::uint32_t hash;
};

// Smallest power of two not below 2 * n.
constexpr std::size_t keyword_slot_count(std::size_t n) {
  std::size_t slots = 1;
  while (slots < 2 * n)
    slots *= 2;
  return slots;
}

template <class Value, std::size_t N> struct KeywordTable {
  std::array<KeywordEntry<Value>, N> entries;
  std::array<std::uint64_t, keyword_slot_count(N)> slots; // 0 empty, else 1-based entry index
  std::uint64_t max_key_length;
};

// Builds a table from its entry list: entries in list order, each put into its hash's slot or
// the next free one upwards, wrapping around.
template <class Value, std::size_t N>
constexpr KeywordTable<Value, N>
make_keyword_table(const std::pair<std::string_view, Value> (&list)[N]) {
  KeywordTable<Value, N> table{};
  constexpr std::size_t mask = keyword_slot_count(N) - 1;
  for (std::size_t i = 0; i < N; ++i) {
    auto name = list[i].first;
    std::uint32_t hash = fnv1a32_bytewise(name.data(), name.size());
    table.entries[i] = {name, list[i].second, hash};
    if (name.size() > table.max_key_length)
      table.max_key_length = name.size();
    std::size_t slot = hash & mask;
    while (table.slots[slot] != 0)
      slot = (slot + 1) & mask;
    table.slots[slot] = i + 1;
  }
  return table;
}

// The entry whose name equals the key byte for byte, or nullptr.
template <class Value, std::size_t N>
const KeywordEntry<Value> *find_keyword(const KeywordTable<Value, N> &table, const char *key,
                                        std::size_t length) {
  if (length > table.max_key_length)
    return nullptr;
  constexpr std::size_t mask = keyword_slot_count(N) - 1;
  std::uint32_t hash = fnv1a32(key, length);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    std::uint64_t index = table.slots[slot];
    if (index == 0)
      return nullptr;
    const KeywordEntry<Value> &entry = table.entries[index - 1];
    if (entry.hash == hash && entry.name.size() == length &&
        std::memcmp(entry.name.data(), key, length) == 0)
      return &entry;
  }
}

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
