/*
 * Turns the engine's diagnostics for one parsed beatmap into compiler-style text. vesk_diagnose
 * fills a list that a unique_ptr with DiagnosticsFree releases, and each entry becomes one
 * "name:line: section: reason" line.
 */
#include "line_report.h"

#include <memory>
#include <span>

#include "beatmap_parser.h"
#include "utf8_text.h"

namespace vesk::tool {
namespace {

struct DiagnosticsFree {
  void operator()(VeskDiagnostics *diagnostics) const { vesk_diagnostics_free(diagnostics); }
};

} // namespace

std::string rejected_lines_text(const VeskEngine &engine, const VeskBeatmap &beatmap,
                                const std::string &path) {
  VeskDiagnostics *found = nullptr;
  VeskError error;
  if (vesk_diagnose(&engine, &beatmap, 0, &found, &error) != VESK_OK)
    throw ParseError(error.message);
  // Owning the list from here on means it is freed on every way out, including a bad_alloc thrown
  // by the string appends below.
  std::unique_ptr<VeskDiagnostics, DiagnosticsFree> diagnostics(found);
  std::string name = to_terminal_text(path);
  std::string text;
  for (const VeskDiagnostic &line : std::span(diagnostics->items, diagnostics->count)) {
    text += name;
    text += ':';
    text += std::to_string(line.line);
    text += ": ";
    text += vesk_section_name(line.section);
    text += ": ";
    text += vesk_reason_name(line.reason);
    text += '\n';
  }
  return text;
}

} // namespace vesk::tool
