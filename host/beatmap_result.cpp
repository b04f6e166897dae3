// vesk_parse_buffer and vesk_parse_file: one engine call into arrays of exact size, checked
// against the engine's contract, completed with the derived timing.
#include <cstring>
#include <new>
#include <string>

#include "derived_timing.h"
#include "engine_contract.h"
#include "error_report.h"
#include "file_reader.h"
#include "owned_beatmap.h"

struct VeskEngine;

namespace vesk::host {
namespace {

// Parses map's own input; name is the file's path, or "buffer".
std::optional<Failure> parse_owned(const EngineDescriptor &engine, OwnedBeatmap &map,
                                   const std::string &name) {
  // The input points into bytes the map owns, so the record and the arrays refer to memory that
  // lives exactly as long as the map.
  map.input = map.input_bytes.get();
  // The bounds come from the very bytes the engine will parse and are fixed before the arrays are
  // attached; the contract check later compares the engine's output with the same room.
  VeskArrayBounds room = vesk_measure_bounds(map.input, map.input_length);
  vesk_preset_defaults(&map.record);
  map.arrays.attach(map.record, room);
  engine.parse_beatmap(map.input, map.input_length, &map.record, map.mask);
  // On a violation the map is not completed; finish then lets its unique_ptr destroy it.
  if (std::optional<std::string> broken = contract_violation(map, room))
    return Failure{VESK_ERROR_ENGINE_CONTRACT, name + ": " + *broken};
  // Timing is derived only from output that has passed the contract check.
  derive_timing(map);
  return std::nullopt;
}

VeskStatus finish(std::unique_ptr<OwnedBeatmap> map, const EngineDescriptor &engine,
                  const std::string &name, VeskBeatmap **out, VeskError *error) {
  // Ownership passes to *out only when parsing succeeded; on failure the map is freed when finish
  // returns.
  if (std::optional<Failure> failure = parse_owned(engine, *map, name))
    return report(error, failure->status, failure->message);
  *out = map.release();
  return report_ok(error);
}

} // namespace
} // namespace vesk::host

using namespace vesk::host;

extern "C" VeskStatus vesk_parse_buffer(const VeskEngine *engine, const void *data, uint64_t len,
                                        uint64_t mask, VeskBeatmap **out, VeskError *error) {
  // Null data is accepted only with a zero length.
  if (out == nullptr || engine == nullptr || (data == nullptr && len != 0))
    return report(error, VESK_ERROR_ARGUMENT, "vesk_parse_buffer: no engine, data or result");
  *out = nullptr;
  try {
    auto map = std::make_unique<OwnedBeatmap>();
    // The bytes are left uninitialized because the copy overwrites all of them; a zero length
    // gives an empty allocation and skips the copy.
    map->input_bytes = std::make_unique_for_overwrite<char[]>(len);
    if (len != 0)
      std::memcpy(map->input_bytes.get(), data, len);
    map->input_length = len;
    map->mask = mask;
    return finish(std::move(map), *vesk_engine_descriptor(engine), "buffer", out, error);
  } catch (const std::bad_alloc &) {
    return report(error, VESK_ERROR_OUT_OF_MEMORY,
                  "out of memory parsing a buffer of " + std::to_string(len) + " bytes");
  }
}

extern "C" VeskStatus vesk_parse_file(const VeskEngine *engine, const char *path, uint64_t mask,
                                      VeskBeatmap **out, VeskError *error) {
  if (out == nullptr || engine == nullptr || path == nullptr)
    return report(error, VESK_ERROR_ARGUMENT, "vesk_parse_file: no engine, path or result");
  *out = nullptr;
  try {
    auto map = std::make_unique<OwnedBeatmap>();
    FileBytes bytes;
    if (std::optional<Failure> failure = read_input_file(path, bytes))
      return report(error, failure->status, failure->message);
    map->input_bytes = std::move(bytes.data);
    map->input_length = bytes.size;
    map->mask = mask;
    // The path serves as the name, so contract messages name the file.
    return finish(std::move(map), *vesk_engine_descriptor(engine), path, out, error);
  } catch (const std::bad_alloc &) {
    return report(error, VESK_ERROR_OUT_OF_MEMORY, std::string(path) + ": out of memory");
  }
}

extern "C" void vesk_beatmap_free(VeskBeatmap *beatmap) {
  // The handle is an OwnedBeatmap, so deleting it through that type runs its full destructor;
  // deleting nullptr does nothing.
  delete static_cast<OwnedBeatmap *>(beatmap);
}
