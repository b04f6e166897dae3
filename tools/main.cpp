// vesk: print beatmap files as JSON and batch-check them with the vesk engine.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>

#include "check_runner.h"
#include "check_summary.h"
#include "command_suggestion.h"
#include "console.h"
#include "count_option.h"
#include "engine_choice.h"
#include "exit_status.h"
#include "record_dump_command.h"
#include "render_command.h"
#include "section_names.h"

namespace vesk::tool {
namespace {

// The help footer: main passes it to app.footer, so every --help ends with this table.
constexpr const char *exit_status_help = R"(Exit status:
  0  success (check: no file had rejected values)
  1  check: at least one file had rejected values
  2  bad command line
  3  at least one input could not be read (missing, unreadable, empty, binary, broken link)
  4  this processor cannot run the engine asked for (AVX2 needs AVX2, BMI1, BMI2 and
     POPCNT), and no generic engine is installed
  5  engine library missing, not loadable or of another ABI
  6  internal error (out of memory, output failure, threads that cannot start))";

// The commands, as the help lists them.
constexpr std::array<std::string_view, 4> command_names = {"inspect", "check", "render", "version"};

// Every option's target. CLI11 writes parsed values straight into these fields, and run then
// copies the shared ones (the section mask and walk) into the options of the chosen command.
struct CommandLine {
  std::string library;
  std::string engine = "best";
  std::string sections = "all";
  WalkOptions walk;
  InspectOptions inspect;
  CheckOptions check;
  RenderOptions render;
  bool playfield = false;
  bool pretty = false;
  bool compact = false;
  bool json_summary = false;
  bool json_lines = false;
  bool lines = false;
  bool no_progress = false;
};

// For CLI11 option callbacks: a bad number ends the parse with a usage error.
std::uint64_t read_count(const char *option, const std::string &text, std::uint64_t max) {
  // parse_count gives nothing for text that is not a count up to max. CLI::ValidationError is a
  // CLI::ParseError, so parse_and_run catches it and exits with exit_usage.
  std::optional<std::uint64_t> count = parse_count(text, max);
  if (!count)
    throw CLI::ValidationError(option, "'" + text + "' is not a whole number from 0 to " +
                                           std::to_string(max));
  return *count;
}

// extension_from_option gives nothing for text it does not accept; the error names --extension,
// the way read_count names its own option.
std::string read_extension(const std::string &text) {
  std::optional<std::string> extension = extension_from_option(text);
  if (!extension)
    throw CLI::ValidationError("--extension", "'" + text +
                                                  "' is not an extension: give letters and "
                                                  "digits, with or without the dot, or * for all");
  return *extension;
}

// What inspect and check share: the sections to read and the files taken from directories.
void add_input_options(CLI::App &command, CommandLine &line) {
  command
      .add_option("--sections", line.sections,
                  "sections to parse, comma-separated: " + section_name_list())
      ->type_name("LIST");
  // The callback runs only when --extension is given, so walk.extension keeps its default
  // otherwise.
  command
      .add_option_function<std::string>(
          "--extension",
          [&line](const std::string &text) { line.walk.extension = read_extension(text); },
          "extension of the files taken from directories (default: qel), * for all")
      ->type_name("EXT");
}

void add_inspect(CLI::App &app, CommandLine &line) {
  CLI::App *inspect =
      app.add_subcommand("inspect", "print each file's record and derived values as JSON");
  inspect->add_option("paths", line.inspect.paths, "files and directories, - for standard input")
      ->required()
      ->type_name("PATH");
  add_input_options(*inspect, line);
  CLI::Option *pretty = inspect->add_flag("--pretty", line.pretty, "indented output (the default)");
  // --compact excludes --pretty, and run turns the pair into inspect.pretty = !compact, so
  // --pretty only spells out the default.
  inspect->add_flag("--compact", line.compact, "one line per file")->excludes(pretty);
}

void add_check(CLI::App &app, CommandLine &line) {
  CLI::App *check = app.add_subcommand(
      "check", "parse files and directory trees, sum up what was rejected (a lint)");
  check->add_option("paths", line.check.paths, "files and directories, - for standard input")
      ->required()
      ->type_name("PATH");
  add_input_options(*check, line);
  check
      ->add_option_function<std::string>(
          "-j,--jobs",
          [&line](const std::string &text) {
            // The cap is max_workers, and 0 passes the check like any other count within it.
            line.check.workers = read_count("--jobs", text, max_workers);
          },
          "worker threads, at most " + std::to_string(max_workers) +
              " (default, or 0: one per core)")
      ->type_name("N");
  check
      ->add_option_function<std::string>(
          "--top",
          [&line](const std::string &text) {
            // The bound is size_t's maximum, so the value always fits a size_t.
            line.check.top = read_count("--top", text, std::numeric_limits<std::size_t>::max());
          },
          "files with rejections to list (default: 10)")
      ->type_name("N");
  CLI::Option *json = check->add_flag("--json", line.json_summary, "print the summary as JSON");
  check
      ->add_flag("--json-lines", line.json_lines,
                 "print one JSON object per file, as it is done, instead of the summary")
      ->excludes(json);
  // --lines excludes both JSON modes by name. With --json-lines it would also compete for on_file,
  // which run_check_command sets for each of them.
  check
      ->add_flag("--lines", line.lines,
                 "print each rejected line as FILE:LINE: SECTION: REASON before the summary")
      ->excludes("--json")
      ->excludes("--json-lines");
  check->add_flag("--no-progress", line.no_progress, "never draw the progress bar");
}

void add_render(CLI::App &app, CommandLine &line) {
  CLI::App *render = app.add_subcommand("render", "draw a map's playfield or timeline as SVG");
  render->add_option("file", line.render.file, "beatmap file")->required();
  render->add_option("-o,--output", line.render.output, "SVG file to write, - for standard output")
      ->required();
  CLI::Option *playfield =
      render->add_flag("--playfield", line.playfield,
                       "the hit objects of a time window on the playfield (the default)");
  CLI::Option *timeline =
      render->add_flag("--timeline", line.render.timeline,
                       "the whole map along time: density, tempo, velocity, effects, breaks");
  // --timeline shuts out --playfield, --from and --to, since a timeline covers the whole map and
  // takes no window.
  timeline->excludes(playfield);
  render->add_option("--from", line.render.from, "window start in ms (default: densest 10 s)")
      ->excludes(timeline);
  render->add_option("--to", line.render.to, "window end in ms")->excludes(timeline);
}

// A window with NaN, infinite or reversed bounds has no meaning: a usage error.
bool valid_window(const RenderOptions &render) {
  // A missing bound passes. A given one must be finite and at most 1e12 in size, so 1e13, inf and
  // NaN all fail.
  auto finite = [](const std::optional<double> &bound) {
    return !bound || (std::isfinite(*bound) && std::fabs(*bound) <= 1e12);
  };
  if (!finite(render.from) || !finite(render.to)) {
    print_error_line("vesk: render: --from and --to take times in ms, at most 1e12 in size");
    return false;
  }
  // Checked only when both bounds are given. !(from < to) also rejects equal bounds, such as
  // --from 500 --to 500.
  if (render.from && render.to && !(*render.from < *render.to)) {
    print_error_line("vesk: render: --from must come before --to");
    return false;
  }
  return true;
}

void add_version(CLI::App &app) {
  app.add_subcommand("version", "print the tool's version and the engine library it loads");
}

int run_check_command(const VeskEngine &engine, CommandLine &line) {
  // The bar needs both no --no-progress and a terminal that interactive_terminal accepts.
  line.check.progress = !line.no_progress && interactive_terminal();
  if (line.json_lines)
    line.check.on_file = [](const FileResult &result) {
      // Each finished file becomes its own one-line JSON document: indent -1 writes no whitespace,
      // and end_document adds the newline.
      JsonWriter out(stdout, -1);
      write_file_result(out, result);
      out.end_document();
    };
  // CLI11 keeps --lines and --json-lines apart, so at most one on_file handler is set. find_lines
  // is switched on only together with the handler that prints rejected lines.
  if (line.lines) {
    line.check.find_lines = true;
    line.check.on_file = [](const FileResult &result) { print_rejected_lines(std::cout, result); };
  }
  Console console;
  CheckTotals totals;
  try {
    // A worker that cannot start ends the command with exit_internal_error and prints no summary.
    totals = run_check(engine, line.check, console);
  } catch (const WorkerStartError &error) {
    print_error_line(std::string("vesk: ") + error.what());
    return exit_internal_error;
  }
  // The summary is JSON with --json and text by default. It is left out with --json-lines, whose
  // per-file documents are the whole output.
  if (line.json_summary) {
    JsonWriter out(stdout, 2);
    write_summary(out, totals);
    out.end_document();
  } else if (!line.json_lines) {
    print_summary(std::cout, totals);
  }
  // Precedence runs from internal error, to failed files, to rejected values. For example, one
  // unreadable file plus ten files with rejections gives exit_input_error.
  if (totals.internal_errors != 0)
    return exit_internal_error;
  if (totals.failed_files != 0)
    return exit_input_error;
  return totals.files_with_rejections != 0 ? exit_rejected_values : exit_ok;
}

int run(CLI::App &app, CommandLine &line) {
  // section_mask_from_names either replaces this starting value or throws. A bad --sections list
  // is therefore a usage error before any engine is loaded.
  std::uint64_t mask = all_sections_mask;
  try {
    mask = section_mask_from_names(line.sections);
  } catch (const std::invalid_argument &error) {
    print_error_line(std::string("vesk: --sections: ") + error.what());
    return exit_usage;
  }
  // The engine opens before the commands split, so version reports the library actually loaded,
  // and a load failure ends any command with the status the error carries.
  Engine engine;
  try {
    engine = open_engine(line.library, line.engine);
  } catch (const EngineOpenError &error) {
    print_error_line(std::string("vesk: ") + error.what());
    return error.exit_status;
  }
  if (app.got_subcommand("version")) {
    std::cout << "vesk " << vesk_version() << "\nengine " << vesk_engine_path(engine.get())
              << " (ABI " << vesk_engine_descriptor(engine.get())->abi_version << ")\nchosen "
              << vesk_engine_reason(engine.get()) << '\n';
    return exit_ok;
  }
  // A bad window is a usage error and never reaches run_render.
  if (app.got_subcommand("render"))
    return valid_window(line.render) ? run_render(*engine, line.render) : exit_usage;
  if (app.got_subcommand("inspect")) {
    // The shared options reach InspectOptions only here, because mask and walk were parsed into
    // CommandLine.
    line.inspect.mask = mask;
    line.inspect.pretty = !line.compact;
    line.inspect.walk = line.walk;
    return run_inspect(*engine, line.inspect);
  }
  // Reached when no other command was given: require_subcommand(1) and the unknown-command scan
  // leave check as the only remaining choice.
  line.check.mask = mask;
  line.check.walk = line.walk;
  return run_check_command(*engine, line);
}

// Every path ends here, --help and version included: output that a full disk or a closed pipe
// swallowed is a failure, never a silent success.
int finish_standard_output(int status) {
  // errno is cleared first, so a value seen after the flush comes from the flush and not from
  // earlier calls.
  errno = 0;
  std::cout.flush();
  // Both layers must flush: cout's buffer into stdout, then stdout to the file. Any failure here,
  // or an error flag left by earlier writes, turns the status into exit_internal_error, even after
  // --help.
  if (std::fflush(stdout) == 0 && std::cout && !std::ferror(stdout))
    return status;
  std::cerr << "vesk: cannot write to standard output";
  if (errno != 0)
    std::cerr << ": " << std::strerror(errno);
  std::cerr << '\n';
  return exit_internal_error;
}

// The first word that is not an option nor the value of --library or --engine, when it names no
// command:
// CLI11 alone would only say that a command is required.
std::optional<std::string> unknown_command(int argc, char **argv) {
  // Skipping the word after --library or --engine keeps their values from being taken for
  // commands. For example, vesk --engine avx2 chek x reports 'chek'.
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (word == "--library" || word == "--engine") {
      ++i;
      continue;
    }
    if (word.starts_with('-'))
      continue;
    // A known command ends the scan, so the paths after it are never tested.
    if (std::find(command_names.begin(), command_names.end(), word) != command_names.end())
      return std::nullopt;
    return std::string(word);
  }
  return std::nullopt;
}

int report_unknown_command(const std::string &word) {
  std::string message = "vesk: unknown command '" + word + "'";
  // nearest_word gives an empty string when no command is close enough, and the message then lists
  // all four commands instead.
  if (std::string near = nearest_word(word, command_names); !near.empty())
    message += "; did you mean '" + near + "'?";
  else
    message += " (commands: inspect, check, render, version; see vesk --help)";
  print_error_line(message);
  return exit_usage;
}

int parse_and_run(CLI::App &app, CommandLine &line, int argc, char **argv) {
  if (std::optional<std::string> word = unknown_command(argc, argv))
    return report_unknown_command(*word);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    // app.exit prints the message or the help text. CLI11 also throws for --help and --version,
    // and app.exit returns 0 for those, so they end with exit_ok and every other parse error with
    // exit_usage.
    int code = app.exit(error);
    return code == 0 ? exit_ok : exit_usage;
  }
  try {
    return run(app, line);
  } catch (const std::exception &error) {
    print_error_line(std::string("vesk: internal error: ") + error.what());
    return exit_internal_error;
  }
}

} // namespace
} // namespace vesk::tool

int main(int argc, char **argv) {
  using namespace vesk::tool;
  CLI::App app("vesk: print beatmap files as JSON, check them and draw them", "vesk");
  app.require_subcommand(1);
  // -V prints the compiled-in VESK_VERSION and exits through CLI11 without loading any engine,
  // unlike the version command.
  app.set_version_flag("-V,--version", "vesk " VESK_VERSION, "print the tool's version and exit");
  // fallthrough lets options written after a command, such as --library, still reach the main app.
  app.fallthrough();
  app.footer(exit_status_help);
  CommandLine line;
  app.add_option("--library", line.library,
                 "engine library file to load (else $VESK_ENGINE_LIBRARY, else --engine)");
  app.add_option("--engine", line.engine,
                 "engine beside libvesk: best (AVX2 when the processor has it, else generic), "
                 "avx2 or generic")
      ->check(CLI::IsMember({"best", "avx2", "generic"}))
      ->capture_default_str();
  add_inspect(app, line);
  add_check(app, line);
  add_render(app, line);
  add_version(app);
  return finish_standard_output(parse_and_run(app, line, argc, argv));
}
