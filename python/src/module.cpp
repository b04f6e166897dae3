// The compiled half of the vesk package: parsing through libvesk with the GIL released, and
// results whose arrays NumPy views in place. The Python API itself (vesk/__init__.py) is built on
// these few functions.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "vesk/geometry.h"

#include "engines.h"
#include "parsed_beatmap.h"
#include "parsing.h"
#include "record_dtypes.h"

namespace py = pybind11;
using namespace vesk::python;

namespace {

// Set once at import and never released, like the module itself.
py::dict *module_dtypes = nullptr;
// The Python exception class that the translator below raises for every VeskFailure, with args
// (status, message).
PyObject *failure_type = nullptr;

// Reads from the dict that module init stores in module_dtypes, so it may only run after import;
// the names are those of record_dtypes().
py::dtype dtype_named(const char *name) { return (*module_dtypes)[name].cast<py::dtype>(); }

// A read-only array over memory that `owner` keeps alive; NumPy holds a reference to it. With
// scalar, a 0-d array of one element.
py::array view_of(py::handle owner, const char *dtype, const void *data, std::size_t count,
                  bool scalar = false) {
  // For a scalar, shape and strides stay empty, giving a 0-d array; otherwise the array is 1-d
  // with a stride of one item, e.g. 5 items of a 24-byte dtype give shape {5} and strides {24}.
  py::dtype type = dtype_named(dtype);
  std::vector<py::ssize_t> shape, strides;
  if (!scalar) {
    shape.push_back(static_cast<py::ssize_t>(count));
    strides.push_back(type.itemsize());
  }
  // An empty slot has no array; NumPy still wants an address, and pybind11 would allocate for
  // a null one.
  static const std::max_align_t nothing{};
  py::array array(type, shape, strides, data != nullptr ? data : &nothing, owner);
  // The writeable flag is cleared so Python cannot change libvesk's result through this view,
  // which shares memory with every other view of it.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// The eight slots by the name of their array, with the dtype of the same name.
const ArraySlot *slot_named(const BeatmapRecord &record, std::string_view name) {
  // Name to byte offset inside BeatmapRecord; lookup is a linear scan, which is cheap for this
  // small table.
  static constexpr struct {
    std::string_view name;
    std::size_t offset;
  } slots[] = {
      {"breaks", offsetof(BeatmapRecord, breaks)},
      {"combo_colours", offsetof(BeatmapRecord, combo_colours)},
      {"timing_points", offsetof(BeatmapRecord, timing_points)},
      {"hit_objects", offsetof(BeatmapRecord, hit_objects)},
      {"sliders", offsetof(BeatmapRecord, sliders)},
      {"slider_segments", offsetof(BeatmapRecord, slider_segments)},
      {"slider_points", offsetof(BeatmapRecord, slider_points)},
      {"velocity_presets", offsetof(BeatmapRecord, velocity_presets)},
  };
  // The ArraySlot returned lies inside the given record, so it lives exactly as long as that
  // record.
  for (const auto &slot : slots)
    if (slot.name == name)
      return reinterpret_cast<const ArraySlot *>(reinterpret_cast<const char *>(&record) +
                                                 slot.offset);
  // An unknown name reaches Python as KeyError.
  throw py::key_error(std::string(name));
}

// Text of spans as str (each maximal invalid UTF-8 sequence becomes one U+FFFD) or as bytes.
// Equal texts share one object: most hit objects of a map carry the same few samples.
py::list texts_of(const ParsedBeatmap &parsed, const py::array &spans, bool raw) {
  // The check comes first because the array's memory is read below as TextSpan structs, which is
  // only sound for the text_span layout.
  if (!spans.dtype().equal(dtype_named("text_span")))
    throw py::type_error("expected an array of the text_span dtype");
  // A sliced or strided array is copied into C order so that span[i] indexes it directly;
  // contiguous keeps that copy alive for the loop.
  auto contiguous = py::array::ensure(spans, py::array::c_style);
  const auto *span = static_cast<const TextSpan *>(contiguous.data());
  py::list texts(contiguous.size());
  // Keys are views into the parsed input, which outlives this call. For example, 1000 spans with
  // three distinct texts make only three Python objects.
  std::unordered_map<std::string_view, py::object> seen;
  for (py::ssize_t i = 0; i < contiguous.size(); ++i) {
    std::string_view bytes = parsed.text_of(span[i]);
    // operator[] inserts an empty object on first sight of a text, so a null text means it has not
    // been made yet.
    py::object &text = seen[bytes];
    if (!text) {
      PyObject *made = raw ? PyBytes_FromStringAndSize(bytes.data(), bytes.size())
                           : PyUnicode_DecodeUTF8(bytes.data(), bytes.size(), "replace");
      // A null result means CPython has set an exception, which error_already_set carries back to
      // Python.
      if (made == nullptr)
        throw py::error_already_set();
      // The new reference is taken over, not incremented, so the cache holds the only one until
      // the list adds its own.
      text = py::reinterpret_steal<py::object>(made);
    }
    texts[i] = text;
  }
  return texts;
}

// Runs vesk_diagnose with the engine that made the result, then copies the items into an array
// NumPy owns, so nothing of libvesk's list outlives this call.
py::array diagnose(const ParsedBeatmap &parsed, bool include_ignored_events) {
  VeskError error{};
  VeskDiagnostics *found = nullptr;
  VeskStatus status;
  {
    // Only the libvesk call runs without the GIL; no Python object is touched inside this block.
    py::gil_scoped_release unlocked;
    status =
        vesk_diagnose(&parsed.engine(), &parsed.beatmap(), include_ignored_events, &found, &error);
  }
  if (status != VESK_OK)
    throw VeskFailure(error);
  // Frees the list on every exit, including when allocating the NumPy array throws.
  std::unique_ptr<VeskDiagnostics, decltype(&vesk_diagnostics_free)> owned(found,
                                                                           vesk_diagnostics_free);
  // Unlike the views, this array owns its memory; a count of zero gives an empty array. The
  // diagnostics dtype must match VeskDiagnostic's layout for the copy below.
  py::array copy(dtype_named("diagnostics"), {static_cast<py::ssize_t>(found->count)}, {});
  std::copy_n(found->items, found->count, static_cast<VeskDiagnostic *>(copy.mutable_data()));
  return copy;
}

// A contiguous view of any bytes-like object, released on scope exit.
class BytesView {
public:
  explicit BytesView(py::handle source) {
    // PyBUF_SIMPLE asks for plain contiguous bytes; an object that cannot give them makes the call
    // fail, and its Python error is rethrown.
    if (PyObject_GetBuffer(source.ptr(), &view_, PyBUF_SIMPLE) != 0)
      throw py::error_already_set();
  }
  // Runs only after a successful PyObject_GetBuffer, since a constructor that throws skips the
  // destructor.
  ~BytesView() { PyBuffer_Release(&view_); }
  // Copying is deleted so that each buffer is released exactly once.
  BytesView(const BytesView &) = delete;
  BytesView &operator=(const BytesView &) = delete;

  const void *data() const { return view_.buf; }
  std::uint64_t size() const { return static_cast<std::uint64_t>(view_.len); }

private:
  Py_buffer view_{};
};

std::unique_ptr<ParsedBeatmap> parse_buffer_unlocked(py::handle source, std::uint64_t mask,
                                                     const std::string &engine_name) {
  // The buffer is taken while the GIL is still held. Because unlocked is declared after bytes, it
  // is destroyed first, so the GIL is back before the buffer is released.
  BytesView bytes(source);
  py::gil_scoped_release unlocked;
  // engine_for may have to load the engine, which its contract says to do without the GIL.
  const VeskEngine &engine = engine_for(engine_name);
  return std::make_unique<ParsedBeatmap>(parse_buffer(engine, bytes.data(), bytes.size(), mask),
                                         engine);
}

// The path arrives as a std::string already converted by pybind11, so nothing Python is needed
// once the GIL is released.
std::unique_ptr<ParsedBeatmap> parse_file_unlocked(const std::string &path, std::uint64_t mask,
                                                   const std::string &engine_name) {
  py::gil_scoped_release unlocked;
  const VeskEngine &engine = engine_for(engine_name);
  return std::make_unique<ParsedBeatmap>(parse_file(engine, path, mask), engine);
}

// A list with, at each path's index, a result or a (status, message) pair.
py::list parse_files_unlocked(const std::vector<std::string> &paths, std::uint64_t mask,
                              const std::string &engine_name, unsigned threads) {
  std::vector<Outcome> outcomes;
  // The pointer stays valid after the block, because engine_for keeps open engines for the whole
  // process.
  const VeskEngine *engine;
  {
    py::gil_scoped_release unlocked;
    engine = &engine_for(engine_name);
    // A threads value of 0 is raised to 1, so the calling thread still parses every file.
    outcomes = parse_files(*engine, paths, mask, std::max(threads, 1u));
  }
  // Results are built only after the GIL is back, since py::cast and the list need it.
  py::list results(outcomes.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    Outcome &outcome = outcomes[i];
    // Each index keeps its path's position: success moves the beatmap into a new ParsedBeatmap,
    // while failure gives (int status, message) and does not raise.
    if (outcome.status == VESK_OK)
      results[i] = py::cast(std::make_unique<ParsedBeatmap>(std::move(outcome.beatmap), *engine));
    else
      results[i] = py::make_tuple(static_cast<int>(outcome.status), outcome.message);
  }
  return results;
}

// libvesk's polyline of one slider: (points as an n x 2 array, distances from the head, length,
// repeats, flags), copied into NumPy arrays before the path is freed.
py::tuple slider_path(const ParsedBeatmap &parsed, std::uint64_t hit_object_index,
                      double tolerance) {
  VeskSliderPath *path = nullptr;
  VeskGeometryStatus status;
  {
    py::gil_scoped_release unlocked;
    // The path is computed from the record alone, so no engine is involved.
    status = vesk_slider_path_from_record(&parsed.record(), hit_object_index, tolerance, &path);
  }
  // Statuses map as follows: INVALID_ARGUMENT gives ValueError, OUT_OF_MEMORY gives bad_alloc
  // (MemoryError in Python), and any other non-OK status gives Failure with ENGINE_CONTRACT.
  if (status == VESK_GEOMETRY_INVALID_ARGUMENT)
    throw py::value_error("hit object " + std::to_string(hit_object_index) + " is not a slider");
  if (status == VESK_GEOMETRY_OUT_OF_MEMORY)
    throw std::bad_alloc();
  if (status != VESK_GEOMETRY_OK)
    throw VeskFailure(VESK_ERROR_ENGINE_CONTRACT, "a slider of the record has no valid path");
  std::unique_ptr<VeskSliderPath, decltype(&vesk_slider_path_free)> owned(path,
                                                                          vesk_slider_path_free);
  auto count = static_cast<py::ssize_t>(path->point_count);
  // Because a point is exactly two doubles, the n points can be copied as one run of 2n doubles
  // into the n x 2 array, e.g. 3 points become 6 doubles.
  static_assert(sizeof(VeskPoint) == 2 * sizeof(double));
  py::array_t<double> points({count, py::ssize_t{2}});
  std::copy_n(&path->points[0].x, 2 * path->point_count, points.mutable_data());
  py::array_t<double> distances(count);
  std::copy_n(path->distances, path->point_count, distances.mutable_data());
  // Both arrays are copies, so the path can be freed when owned goes out of scope at return.
  return py::make_tuple(points, distances, path->length, path->repeats, path->flags);
}

// Opens or finds the engine without the GIL, then reads its name, path and reason with the GIL
// held.
py::dict engine_info(const std::string &engine_name) {
  const VeskEngine *engine;
  {
    py::gil_scoped_release unlocked;
    engine = &engine_for(engine_name);
  }
  py::dict info;
  info["name"] = vesk_engine_name(engine);
  info["path"] = vesk_engine_path(engine);
  info["reason"] = vesk_engine_reason(engine);
  return info;
}

// The view properties take self as py::object so it can be passed as the arrays' owner, keeping
// the ParsedBeatmap alive while any view exists.
void bind_parsed_beatmap(py::module_ &module) {
  py::class_<ParsedBeatmap>(module, "ParsedBeatmap",
                            "libvesk's result of one parse; its arrays are views into it.")
      .def_property_readonly(
          "record",
          [](py::object self) {
            const auto &parsed = self.cast<const ParsedBeatmap &>();
            return view_of(self, "record", &parsed.record(), 1, true);
          },
          "The BeatmapRecord as a 0-d array of the record dtype.")
      .def(
          "array",
          [](py::object self, std::string_view name) {
            const auto &parsed = self.cast<const ParsedBeatmap &>();
            const ArraySlot *slot = slot_named(parsed.record(), name);
            // The name picks the slot and also names the dtype; slot_named raises KeyError before
            // any dtype lookup for an unknown name.
            return view_of(self, std::string(name).c_str(), slot->data, slot->count);
          },
          py::arg("name"), "The array of one slot, by its field name, without a copy.")
      .def_property_readonly(
          "slider_timing",
          [](py::object self) {
            const auto &parsed = self.cast<const ParsedBeatmap &>();
            // There is one timing entry per slider, so the count is taken from the record's
            // sliders slot.
            return view_of(self, "slider_timing", parsed.beatmap().slider_timing,
                           parsed.record().sliders.count);
          },
          "libvesk's derived timing of each slider.")
      .def_property_readonly(
          "summary",
          [](py::object self) {
            const auto &parsed = self.cast<const ParsedBeatmap &>();
            return view_of(self, "summary", &parsed.beatmap().summary, 1, true);
          },
          "libvesk's values of the whole map, as a 0-d array.")
      .def_property_readonly(
          "input",
          [](py::object self) {
            const auto &parsed = self.cast<const ParsedBeatmap &>();
            // This is built directly rather than through view_of: a 1-d uint8 array of
            // input_length bytes with stride 1, whose base self keeps the input alive.
            return py::array(py::dtype("u1"), {parsed.beatmap().input_length}, {1},
                             parsed.beatmap().input, self);
          },
          "The bytes parsed (the result's own copy), as a read-only uint8 array.")
      .def_property_readonly(
          "mask", [](const ParsedBeatmap &parsed) { return parsed.beatmap().mask; },
          "The section mask of the parse.")
      .def_property_readonly(
          "engine_name",
          [](const ParsedBeatmap &parsed) { return vesk_engine_name(&parsed.engine()); },
          "The name of the engine that parsed it.")
      .def("texts", &texts_of, py::arg("spans"), py::arg("raw") = false,
           "The text of each span of an array of the text_span dtype, as a list of str (or of "
           "bytes with raw).")
      .def("diagnose", &diagnose, py::arg("include_ignored_events") = false,
           "The lines the engine rejected, as an array of the diagnostics dtype.")
      .def("slider_path", &slider_path, py::arg("hit_object_index"), py::arg("tolerance"),
           "libvesk's polyline of a slider: (points, distances, length, repeats, flags).");
}

} // namespace

PYBIND11_MODULE(_vesk, module) {
  module.doc() = "Compiled part of the vesk package; use the names re-exported by vesk.";
  // Allocated with new and never deleted, so dtype_named can reach it for the life of the process;
  // the module attribute exposes the same dict.
  module_dtypes = new py::dict(record_dtypes());
  module.attr("dtypes") = *module_dtypes;

  // With a null base, the class derives from Exception.
  failure_type = PyErr_NewExceptionWithDoc(
      "vesk._vesk.Failure", "A failure of libvesk: args are (status, message).", nullptr, nullptr);
  module.attr("Failure") = py::handle(failure_type);
  // Only VeskFailure is caught here; any other exception escapes the lambda and goes on to
  // pybind11's other translators.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown)
        std::rethrow_exception(thrown);
    } catch (const VeskFailure &failure) {
      py::tuple args = py::make_tuple(static_cast<int>(failure.status()), failure.what());
      // Setting a tuple makes it the exception's args, so Python sees (status, message).
      PyErr_SetObject(failure_type, args.ptr());
    }
  });

  static constexpr struct {
    const char *name;
    VeskStatus status;
  } statuses[] = {
      {"STATUS_ARGUMENT", VESK_ERROR_ARGUMENT},
      {"STATUS_OUT_OF_MEMORY", VESK_ERROR_OUT_OF_MEMORY},
      {"STATUS_FILE", VESK_ERROR_FILE},
      {"STATUS_NOT_BEATMAP", VESK_ERROR_NOT_BEATMAP},
      {"STATUS_CPU", VESK_ERROR_CPU},
      {"STATUS_ENGINE_MISSING", VESK_ERROR_ENGINE_MISSING},
      {"STATUS_ENGINE_LOAD", VESK_ERROR_ENGINE_LOAD},
      {"STATUS_ENGINE_ABI", VESK_ERROR_ENGINE_ABI},
      {"STATUS_ENGINE_CONTRACT", VESK_ERROR_ENGINE_CONTRACT},
  };
  // The statuses are exposed as ints, so Python can compare them with args[0] of Failure and with
  // the status in parse_files pairs.
  for (const auto &entry : statuses)
    module.attr(entry.name) = static_cast<int>(entry.status);
  module.attr("SECTION_ALL") = VESK_SECTION_ALL;
  module.attr("SECTION_SKIP_UNKNOWN") = VESK_SECTION_SKIP_UNKNOWN;

  // The class is registered at import, so the ParsedBeatmap results of the functions below can be
  // converted to Python objects.
  bind_parsed_beatmap(module);
  module.def("parse_buffer", &parse_buffer_unlocked, py::arg("source"), py::arg("mask"),
             py::arg("engine"), "Parses a bytes-like object (libvesk copies it first).");
  module.def("parse_file", &parse_file_unlocked, py::arg("path"), py::arg("mask"),
             py::arg("engine"), "Parses the file at path (bytes, as os.fsencode gives).");
  module.def("parse_files", &parse_files_unlocked, py::arg("paths"), py::arg("mask"),
             py::arg("engine"), py::arg("threads"),
             "Parses files on threads; each item is a result or a (status, message) pair.");
  module.def("engine_info", &engine_info, py::arg("engine"),
             "Opens (or finds open) an engine; its name, path and why it was chosen.");
  module.def("version", &vesk_version, "libvesk's version.");
  module.def("reason_name", &vesk_reason_name, py::arg("reason"));
  module.def("section_name", &vesk_section_name, py::arg("section"));
}
