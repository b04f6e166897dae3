#include "json_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "utf8_text.h"

namespace vesk::tool {

void write_value(JsonWriter &out, double value) {
  if (std::isnan(value))
    out.value("NaN");
  else if (std::isinf(value))
    out.value(value > 0 ? "Infinity" : "-Infinity");
  else
    out.value(value);
}

// A float widened to double would print as 0.10000000149011612; going through the float's
// shortest text keeps 0.1, which reads back as the same float.
void write_value(JsonWriter &out, float value) {
  if (!std::isfinite(value))
    return write_value(out, static_cast<double>(value));
  char text[32];
  auto result = std::to_chars(text, text + sizeof text - 1, value);
  *result.ptr = '\0';
  out.value(std::strtod(text, nullptr));
}

void write_value(JsonWriter &out, std::string_view text) { out.value(to_valid_utf8(text)); }

void write_value(JsonWriter &out, TextSpan span) {
  write_value(out,
              span.length == 0 ? std::string_view() : std::string_view(span.data, span.length));
}

void write_letter(JsonWriter &out, std::uint8_t byte) {
  write_value(out, std::string_view(reinterpret_cast<const char *>(&byte), 1));
}

} // namespace vesk::tool
