// JSON objects written from a table of fields: one row a member, in output order, with the
// function that writes its value. The record, its elements and vesk check's results are all
// written through such tables, so "open the object, one member per field, close it" and the
// way each kind of value becomes JSON exist once.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "json_writer.h"
#include "vesk/engine.h"

namespace vesk::tool {

// Doubles that JSON cannot hold become the strings "NaN", "Infinity" and "-Infinity".
void write_value(JsonWriter &out, double value);
// The fewest digits that read back as the same float (0.1, not 0.10000000149011612).
void write_value(JsonWriter &out, float value);
// Text as valid UTF-8: each maximal invalid sequence becomes one U+FFFD.
void write_value(JsonWriter &out, std::string_view text);
void write_value(JsonWriter &out, TextSpan span);
// A byte that stands for a letter ('B', 'L'), written as a one-letter string.
void write_letter(JsonWriter &out, std::uint8_t byte);

template <std::integral Integer> void write_value(JsonWriter &out, Integer value) {
  out.value(value);
}

template <typename ObjectType> struct JsonField {
  using Object = ObjectType;
  std::string_view name;
  void (*write)(JsonWriter &out, const Object &object);
};

template <typename Object>
void write_fields(JsonWriter &out, const Object &object,
                  std::span<const JsonField<Object>> fields) {
  for (const JsonField<Object> &field : fields) {
    out.key(field.name);
    field.write(out, object);
  }
}

template <typename Object>
void write_object(JsonWriter &out, const Object &object,
                  std::span<const JsonField<Object>> fields) {
  out.begin_object();
  write_fields(out, object, fields);
  out.end_object();
}

template <typename Member> struct MemberPointer;
template <typename Class, typename Value> struct MemberPointer<Value Class::*> {
  using Object = Class;
};
template <auto Member> using ObjectOf = typename MemberPointer<decltype(Member)>::Object;

// Writers for a table's rows: the member as its type is written, or as a letter.
template <auto Member> void member(JsonWriter &out, const ObjectOf<Member> &object) {
  write_value(out, object.*Member);
}
template <auto Member> void letter_member(JsonWriter &out, const ObjectOf<Member> &object) {
  write_letter(out, object.*Member);
}

} // namespace vesk::tool
