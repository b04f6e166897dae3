/*
 * Runs the render command. It parses the whole file with every section, builds the timeline or the
 * playfield SVG in memory, and only then writes it to a file or to standard output. Input errors
 * and parse errors are caught before any output exists, so a failed parse writes nothing. Each
 * failure prints one line and returns its own exit status.
 */
#include "render_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "beatmap_parser.h"
#include "console.h"
#include "exit_status.h"
#include "render_playfield.h"
#include "render_timeline.h"
#include "utf8_text.h"

namespace vesk::tool {
namespace {

bool write_output(const std::string &path, const std::string &svg) {
  if (path == "-") {
    std::cout << svg;
    return static_cast<bool>(std::cout);
  }
  // trunc empties an existing file first; binary writes the SVG's newlines unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << svg;
  // The stream is closed before its state is tested, so a failed final flush also counts as a
  // write failure.
  out.close();
  return static_cast<bool>(out);
}

} // namespace

int run_render(const VeskEngine &engine, const RenderOptions &options) {
  std::string svg;
  try {
    Beatmap beatmap = parse_input(engine, options.file, VESK_SECTION_ALL);
    const BeatmapRecord &record = beatmap->record;
    svg = options.timeline
              ? render_timeline_svg(record, options.file)
              : render_playfield_svg(record, choose_window(record, options.from, options.to),
                                     options.file);
  } catch (const InputError &error) {
    print_error_line(std::string("vesk: ") + error.what());
    return exit_input_error;
  } catch (const ParseError &error) {
    print_error_line("vesk: " + options.file + ": internal error: " + error.what());
    return exit_internal_error;
  }
  // errno is cleared so that a value left over from earlier calls is not reported. If the stream
  // sets no errno, the message ends at "cannot write".
  errno = 0;
  if (!write_output(options.output, svg)) {
    std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : "";
    print_error_line("vesk: " + to_terminal_text(options.output) + ": cannot write" + reason);
    return exit_internal_error;
  }
  return exit_ok;
}

} // namespace vesk::tool
