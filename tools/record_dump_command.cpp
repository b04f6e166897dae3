#include "record_dump_command.h"

#include <cstdio>
#include <iostream>

#include "beatmap_parser.h"
#include "console.h"
#include "exit_status.h"
#include "input_file.h"
#include "record_json.h"
#include "section_names.h"
#include "utf8_text.h"

namespace vesk::tool {
namespace {

nlohmann::ordered_json inspect_document(const std::string &path, std::string_view bytes,
                                        std::uint64_t mask, const BeatmapRecord &record) {
  nlohmann::ordered_json document;
  document["file"] = to_valid_utf8(path);
  document["size"] = bytes.size();
  document["sections"] = section_names_in_mask(mask);
  document["record"] = record_to_json(record);
  return document;
}

} // namespace

int run_inspect(const EngineDescriptor &engine, const InspectOptions &options) {
  BeatmapParser parser(engine);
  int status = exit_ok;
  for (const std::string &path : options.files) {
    try {
      InputFile input(path);
      const BeatmapRecord &record = parser.parse(input.bytes(), options.mask);
      auto document = inspect_document(path, input.bytes(), options.mask, record);
      std::cout << document.dump(options.pretty ? 2 : -1) << '\n';
    } catch (const InputError &error) {
      std::cout.flush();
      print_error_line(std::string("vesk: ") + error.what());
      status = exit_input_error;
    }
  }
  std::cout.flush();
  if (!std::cout)
    throw std::runtime_error("cannot write to standard output");
  return status;
}

} // namespace vesk::tool
