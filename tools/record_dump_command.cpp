#include "record_dump_command.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "beatmap_parser.h"
#include "console.h"
#include "exit_status.h"
#include "record_json.h"
#include "section_names.h"
#include "utf8_text.h"

namespace vesk::tool {
namespace {

nlohmann::ordered_json inspect_document(const std::string &path, std::uint64_t size,
                                        std::uint64_t mask, const BeatmapRecord &record) {
  nlohmann::ordered_json document;
  document["file"] = to_valid_utf8(path);
  document["size"] = size;
  document["sections"] = section_names_in_mask(mask);
  document["record"] = record_to_json(record);
  return document;
}

} // namespace

int run_inspect(const VeskEngine &engine, const InspectOptions &options) {
  int status = exit_ok;
  for (const std::string &path : options.files) {
    try {
      Beatmap beatmap = parse_file(engine, path, options.mask);
      auto document = inspect_document(path, beatmap->input_length, options.mask, beatmap->record);
      std::cout << document.dump(options.pretty ? 2 : -1) << '\n';
    } catch (const InputError &error) {
      std::cout.flush();
      print_error_line(std::string("vesk: ") + error.what());
      status = std::max<int>(status, exit_input_error);
    } catch (const ParseError &error) {
      // An engine that broke its contract on this file: the next file may still be read.
      std::cout.flush();
      print_error_line(std::string("vesk: internal error: ") + error.what());
      status = exit_internal_error;
    }
  }
  std::cout.flush();
  if (!std::cout)
    throw std::runtime_error("cannot write to standard output");
  return status;
}

} // namespace vesk::tool
