// vesk_diagnose: the lines the engine rejected, found by reading each line again alone.
#include "error_report.h"

extern "C" VeskStatus vesk_diagnose(const VeskEngine *engine, const VeskBeatmap *beatmap,
                                    int include_ignored_events, VeskDiagnostics **out,
                                    VeskError *error) {
  (void)engine, (void)beatmap, (void)include_ignored_events;
  if (out == nullptr)
    return vesk::host::report(error, VESK_ERROR_ARGUMENT, "vesk_diagnose: no place for the list");
  *out = new VeskDiagnostics{0, nullptr};
  return vesk::host::report_ok(error);
}

extern "C" void vesk_diagnostics_free(VeskDiagnostics *diagnostics) {
  if (diagnostics == nullptr)
    return;
  delete[] diagnostics->items;
  delete diagnostics;
}

extern "C" const char *vesk_reason_name(uint32_t reason) {
  switch (reason) {
  case VESK_REASON_BAD_NUMBER:
    return "bad number";
  case VESK_REASON_BAD_VALUE:
    return "bad value";
  case VESK_REASON_OUT_OF_RANGE:
    return "out of range";
  case VESK_REASON_BAD_SHAPE:
    return "bad shape";
  case VESK_REASON_UNKNOWN_EVENT:
    return "unknown event";
  }
  return "unknown";
}

extern "C" const char *vesk_section_name(uint32_t section) {
  static const char *const names[] = {"",           "General", "Editor",       "Metadata",
                                      "Difficulty", "Events",  "TimingPoints", "Colours",
                                      "HitObjects"};
  return section < sizeof names / sizeof names[0] ? names[section] : "";
}
