/*
 * Turns one input, a path or "-" for standard input, into a libvesk beatmap that owns its bytes,
 * or throws. Both ways end in take_result, which sorts libvesk's status into InputError for inputs
 * that cannot be used and ParseError for everything else. find_rejected_lines works on a beatmap
 * that was already parsed.
 */
#include "beatmap_parser.h"

#include "input_source.h"

namespace vesk::tool {
namespace {

// libvesk's messages start with the input's name; a ParseError's text is the reason alone.
Beatmap take_result(VeskStatus status, VeskBeatmap *beatmap, const std::string &message,
                    const std::string &path) {
  if (status == VESK_OK)
    return Beatmap(beatmap);
  // libvesk's message is kept whole here, since it already starts with the input's name, as
  // InputError requires.
  if (status == VESK_ERROR_FILE || status == VESK_ERROR_NOT_BEATMAP)
    throw InputError(message);
  if (message.starts_with(path + ": "))
    throw ParseError(message.substr(path.size() + 2));
  throw ParseError(message);
}

// Standard input gets the checks libvesk gives a file: not empty, not binary.
Beatmap parse_standard_input(const VeskEngine &engine, std::uint64_t mask) {
  std::string bytes = read_standard_input();
  if (bytes.empty())
    throw InputError("-: standard input is empty");
  // Only the first 4096 bytes are searched, so a zero byte after them still reaches the engine.
  if (std::string_view(bytes).substr(0, 4096).find('\0') != std::string_view::npos)
    throw InputError("-: binary input (zero byte in the first 4 KiB), not a beatmap");
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  VeskStatus status =
      vesk_parse_buffer(&engine, bytes.data(), bytes.size(), mask, &beatmap, &error);
  // The name passed is "buffer", so the prefix stripped from a ParseError is "buffer: ".
  return take_result(status, beatmap, error.message, "buffer");
}

} // namespace

Beatmap parse_input(const VeskEngine &engine, const std::string &path, std::uint64_t mask) {
  if (path == standard_input_name)
    return parse_standard_input(engine, mask);
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  VeskStatus status = vesk_parse_file(&engine, path.c_str(), mask, &beatmap, &error);
  return take_result(status, beatmap, error.message, path);
}

Diagnostics find_rejected_lines(const VeskEngine &engine, const VeskBeatmap &beatmap) {
  VeskDiagnostics *list = nullptr;
  VeskError error;
  // Unlike take_result, this keeps libvesk's message as it is, with no prefix removed.
  if (vesk_diagnose(&engine, &beatmap, 0, &list, &error) != VESK_OK)
    throw ParseError(error.message);
  return Diagnostics(list);
}

} // namespace vesk::tool
