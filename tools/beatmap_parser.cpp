#include "beatmap_parser.h"

namespace vesk::tool {
namespace {

Beatmap take_result(VeskStatus status, VeskBeatmap *beatmap, const VeskError &error) {
  if (status == VESK_OK)
    return Beatmap(beatmap);
  if (status == VESK_ERROR_FILE || status == VESK_ERROR_NOT_BEATMAP)
    throw InputError(error.message);
  throw ParseError(error.message);
}

} // namespace

Beatmap parse_file(const VeskEngine &engine, const std::string &path, std::uint64_t mask) {
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  VeskStatus status = vesk_parse_file(&engine, path.c_str(), mask, &beatmap, &error);
  return take_result(status, beatmap, error);
}

Beatmap parse_bytes(const VeskEngine &engine, std::string_view bytes, const std::string &name,
                    std::uint64_t mask) {
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  if (vesk_parse_buffer(&engine, bytes.data(), bytes.size(), mask, &beatmap, &error) != VESK_OK)
    throw ParseError(name + ": " + error.message);
  return Beatmap(beatmap);
}

} // namespace vesk::tool
