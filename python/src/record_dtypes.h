// NumPy structured dtypes that mirror the C records of the engine and of libvesk field for field.
#pragma once

#include <pybind11/numpy.h>

namespace vesk::python {

// The dtypes, by the name of the record's array that holds such elements ("hit_objects",
// "combo_colours", ...), plus "record" for BeatmapRecord itself, "text_span", "array_slot", and
// libvesk's "slider_timing" (VeskSliderTiming), "summary" (VeskMapSummary) and "diagnostics"
// (VeskDiagnostic).
// Every offset and itemsize is taken from the C structs by offsetof and sizeof, so the dtypes
// cannot drift from include/vesk/engine.h.
pybind11::dict record_dtypes();

} // namespace vesk::python
