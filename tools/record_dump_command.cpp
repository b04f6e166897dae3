#include "record_dump_command.h"

#include <algorithm>
#include <cstdio>

#include "beatmap_parser.h"
#include "console.h"
#include "exit_status.h"
#include "json_writer.h"
#include "record_json.h"
#include "section_names.h"
#include "utf8_text.h"

namespace vesk::tool {
namespace {

// Standard output failed (a full disk): the rest would be lost too, so the run stops, and the
// caller reports the stream's error.
struct OutputFailed {};

void write_document(const std::string &path, std::uint64_t size, const InspectOptions &options,
                    const VeskBeatmap &beatmap) {
  JsonWriter out(stdout, options.pretty ? 2 : -1);
  out.begin_object();
  out.member("file", to_valid_utf8(path));
  out.member("size", size);
  out.key("sections");
  out.begin_array();
  for (const std::string &name : section_names_in_mask(options.mask))
    out.value(name);
  out.end_array();
  out.key("record");
  write_record(out, beatmap.record);
  out.key("summary");
  write_map_summary(out, beatmap.summary);
  out.key("slider_timing");
  write_slider_timing(out, beatmap);
  out.end_object();
  out.end_document();
  if (!out.ok())
    throw OutputFailed();
}

// Messages on standard error come after the documents of the files before them.
void report(const std::string &line) {
  std::fflush(stdout);
  print_error_line("vesk: " + line);
}

int inspect_file(const VeskEngine &engine, const std::string &path, const InspectOptions &options) {
  try {
    Beatmap beatmap = parse_input(engine, path, options.mask);
    write_document(path, beatmap->input_length, options, *beatmap);
    return exit_ok;
  } catch (const InputError &error) {
    report(error.what());
    return exit_input_error;
  } catch (const std::exception &error) {
    // Out of memory, or an engine that broke its contract: the other files still go on.
    report(path + ": internal error: " + error.what());
    return exit_internal_error;
  }
}

} // namespace

int run_inspect(const VeskEngine &engine, const InspectOptions &options) {
  int status = exit_ok; // the worst so far: an internal error (6) outranks an input error (3)
  WalkEvents events{
      .file =
          [&](const std::string &path, std::uint64_t) {
            status = std::max(status, inspect_file(engine, path, options));
          },
      .unreadable =
          [&](const std::string &path, const std::string &reason) {
            report(path + ": " + reason);
            status = std::max<int>(status, exit_input_error);
          },
      .empty_directory =
          [&](const std::string &directory) {
            report(empty_directory_warning(directory, options.walk));
          },
  };
  try {
    walk_inputs(options.paths, options.walk, events);
  } catch (const OutputFailed &) {
    return exit_internal_error;
  }
  return status;
}

} // namespace vesk::tool
