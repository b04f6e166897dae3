// Finding, checking and loading an engine library, and choosing the best one this processor
// can run.
#include <dlfcn.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "elf_check.h"
#include "error_report.h"

// The handle behind the C API. handle and descriptor are set only when load_engine_file succeeds,
// and name, path and reason are the strings the accessors below return, living as long as the
// engine does.
struct VeskEngine {
  void *handle = nullptr;
  const EngineDescriptor *descriptor = nullptr;
  std::string name, path, reason;
};

namespace vesk::host {
namespace {

namespace fs = std::filesystem;

constexpr const char *avx2_engine = "avx2";
constexpr const char *generic_engine = "generic";

// The directory libvesk itself was loaded from: a build tree or an installed prefix, even a
// moved one, keeps its engines beside it.
fs::path own_directory() {
  Dl_info info{};
  // dladdr on one of libvesk's own functions names the file it was loaded from; on failure the
  // empty path makes search_directories skip this directory.
  if (dladdr(reinterpret_cast<void *>(&vesk_engine_open), &info) == 0 || info.dli_fname == nullptr)
    return {};
  return fs::path(info.dli_fname).lexically_normal().parent_path();
}

std::vector<fs::path> search_directories() {
  std::vector<fs::path> directories;
  if (fs::path own = own_directory(); !own.empty())
    directories.push_back(own);
  // The install directory comes second, and is left out when it equals the own directory so the
  // same place is neither searched nor named twice.
  if (fs::path installed = VESK_INSTALL_FULL_LIBDIR;
      directories.empty() || installed != directories[0])
    directories.push_back(installed);
  return directories;
}

std::string file_stem(const std::string &name) { return "libvesk_engine_" + name + ".so"; }

Failure engine_not_found(const std::string &name, const std::vector<fs::path> &directories) {
  std::string message =
      "engine library " + file_stem(name) + "." VESK_ENGINE_SOVERSION " not found in ";
  for (std::size_t i = 0; i < directories.size(); ++i)
    message += (i == 0 ? "" : " nor in ") + directories[i].string();
  return {VESK_ERROR_ENGINE_MISSING, message};
}

// The versioned file first (what an install holds), then the development link.
std::optional<fs::path> find_engine_file(const std::string &name, Failure &failure) {
  std::vector<fs::path> directories = search_directories();
  // Both file names are tried in one directory before moving on, so a development link beside
  // libvesk is chosen over a versioned file in the install directory.
  for (const fs::path &directory : directories)
    for (const std::string &file : {file_stem(name) + "." VESK_ENGINE_SOVERSION, file_stem(name)}) {
      // An error while checking a candidate, such as an unreadable directory, only skips that
      // candidate.
      std::error_code ignored;
      if (fs::is_regular_file(directory / file, ignored))
        return directory / file;
    }
  failure = engine_not_found(name, directories);
  return std::nullopt;
}

// dlopen takes a name without a slash as a search-path lookup; ours are always files.
std::string as_file_path(const std::string &path) {
  // "engine.so" becomes "./engine.so", so dlopen takes it relative to the working directory.
  return path.find('/') == std::string::npos ? "./" + path : path;
}

std::string loader_reason(const std::string &path) {
  const char *reason = dlerror();
  std::string text = reason != nullptr ? reason : "unknown error";
  // dlerror usually starts with the file name, which the message names already.
  if (std::string prefix = as_file_path(path) + ": "; text.starts_with(prefix))
    text.erase(0, prefix.size());
  return text;
}

// Loads the file and checks its descriptor; on success fills engine's handle and descriptor.
std::optional<Failure> load_engine_file(VeskEngine &engine) {
  const std::string &path = engine.path;
  // Checked first so a truncated file is refused with a message here instead of faulting in
  // dlopen.
  if (std::optional<std::string> problem = incomplete_shared_object(path))
    return Failure{VESK_ERROR_ENGINE_LOAD, "cannot load engine library " + path + ": " + *problem};
  // RTLD_NOW resolves every symbol now, so unresolved symbols fail this call; RTLD_LOCAL keeps the
  // engine's symbols out of other libraries' lookups.
  void *handle = dlopen(as_file_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
    return Failure{VESK_ERROR_ENGINE_LOAD,
                   "cannot load engine library " + path + ": " + loader_reason(path)};
  auto entry = reinterpret_cast<VeskEngineEntry>(dlsym(handle, "vesk_engine_v2"));
  const EngineDescriptor *descriptor = entry != nullptr ? entry() : nullptr;
  // No entry point, no descriptor or no parse_beatmap all mean not an engine; the library is
  // closed before returning.
  if (descriptor == nullptr || descriptor->parse_beatmap == nullptr) {
    dlclose(handle);
    return Failure{VESK_ERROR_ENGINE_LOAD,
                   path + " is not a vesk engine library (no vesk_engine_v2)"};
  }
  // Read before dlclose: the descriptor lives in the library's own pages.
  std::uint64_t abi = descriptor->abi_version;
  if (abi != VESK_ENGINE_ABI_VERSION) {
    dlclose(handle);
    return Failure{VESK_ERROR_ENGINE_ABI, path + " has engine ABI " + std::to_string(abi) +
                                              ", libvesk needs ABI " +
                                              std::to_string(VESK_ENGINE_ABI_VERSION)};
  }
  engine.handle = handle;
  engine.descriptor = descriptor;
  return std::nullopt;
}

bool needs_avx2(const std::string &name_or_path) {
  // Decided by the text "avx2" anywhere in the file name, so a path given by the user is checked
  // against the processor only when its file name contains it.
  return fs::path(name_or_path).filename().string().find(avx2_engine) != std::string::npos;
}

// Why the AVX2 engine cannot run here; only asked when it cannot. Off x86-64 nothing is
// missing from the processor: the engine does not exist for it.
std::string avx2_refusal(const std::string &missing) {
#if defined(__x86_64__)
  return "this processor lacks " + missing + ", which the AVX2 engine needs";
#else
  (void)missing;
  return "the AVX2 engine is built for x86-64 only";
#endif
}

std::optional<Failure> check_processor(const std::string &what) {
  std::string missing = missing_avx2_features();
  // A refusal needs both an AVX2 name and a non-empty list of missing features.
  if (!needs_avx2(what) || missing.empty())
    return std::nullopt;
  return Failure{VESK_ERROR_CPU, what + ": " + avx2_refusal(missing)};
}

std::optional<Failure> open_file(VeskEngine &engine, const std::string &path) {
  engine.path = path;
  engine.name = fs::path(path).filename().string();
  // The processor check comes before any file access, so an AVX2 file on an unsuited processor is
  // refused without being loaded.
  if (std::optional<Failure> failure = check_processor(path))
    return failure;
  engine.reason = "the engine library given: " + path;
  return load_engine_file(engine);
}

std::optional<Failure> open_named(VeskEngine &engine, const std::string &name) {
  if (std::optional<Failure> failure = check_processor(name))
    return failure;
  Failure failure{};
  std::optional<fs::path> file = find_engine_file(name, failure);
  if (!file)
    return failure;
  engine.path = file->string();
  engine.name = name;
  engine.reason = "the " + name + " engine, as asked";
  return load_engine_file(engine);
}

std::optional<Failure> open_best(VeskEngine &engine) {
  std::string missing = missing_avx2_features();
  // Without AVX2 support only the generic engine is tried; if it is not found the status becomes a
  // processor error naming both causes, while other load failures are returned as they are.
  if (!missing.empty()) {
    std::optional<Failure> failure = open_named(engine, generic_engine);
    if (failure && failure->status == VESK_ERROR_ENGINE_MISSING)
      return Failure{VESK_ERROR_CPU, avx2_refusal(missing) + ", and " + failure->message};
    engine.reason = "the generic engine: " + avx2_refusal(missing);
    return failure;
  }
  // When the processor qualifies, AVX2 is tried first; if it fails, the generic engine is opened
  // into the same VeskEngine, overwriting its name, path and reason.
  std::optional<Failure> avx2_failure = open_named(engine, avx2_engine);
  if (!avx2_failure) {
    engine.reason = "the AVX2 engine: this processor has AVX2, BMI1, BMI2 and POPCNT";
    return std::nullopt;
  }
  std::optional<Failure> generic_failure = open_named(engine, generic_engine);
  // Both failed: the AVX2 failure's status is kept and both messages are joined.
  if (generic_failure)
    return Failure{avx2_failure->status,
                   avx2_failure->message + "; the generic engine: " + generic_failure->message};
  engine.reason = "the generic engine, because the AVX2 engine failed: " + avx2_failure->message;
  return std::nullopt;
}

std::optional<Failure> open_engine(VeskEngine &engine, const char *which) {
  std::string wanted = which != nullptr ? which : "best";
  // Any '/' marks a path, so a file in the working directory must be given as "./name"; a null
  // which means "best".
  if (wanted.find('/') != std::string::npos)
    return open_file(engine, wanted);
  if (wanted == "best")
    return open_best(engine);
  if (wanted == avx2_engine || wanted == generic_engine)
    return open_named(engine, wanted);
  return Failure{VESK_ERROR_ARGUMENT,
                 "unknown engine '" + wanted + "' (best, avx2, generic, or a path with a '/')"};
}

} // namespace
} // namespace vesk::host

using namespace vesk::host;

extern "C" VeskStatus vesk_engine_open(const char *which, VeskEngine **out, VeskError *error) {
  // out is cleared before any work, so every later failure leaves the caller a null engine.
  if (out == nullptr)
    return report(error, VESK_ERROR_ARGUMENT, "vesk_engine_open: no place for the engine");
  *out = nullptr;
  try {
    // The unique_ptr frees the engine on each failure return; release hands it to the caller only
    // on success, to be freed with vesk_engine_close.
    auto engine = std::make_unique<VeskEngine>();
    if (std::optional<Failure> failure = open_engine(*engine, which))
      return report(error, failure->status, failure->message);
    *out = engine.release();
    return report_ok(error);
  } catch (const std::bad_alloc &) {
    return report(error, VESK_ERROR_OUT_OF_MEMORY, "out of memory while opening an engine");
  }
}

extern "C" void vesk_engine_close(VeskEngine *engine) {
  if (engine == nullptr)
    return;
  if (engine->handle != nullptr)
    dlclose(engine->handle);
  delete engine;
}

extern "C" const char *vesk_engine_name(const VeskEngine *engine) { return engine->name.c_str(); }
extern "C" const char *vesk_engine_path(const VeskEngine *engine) { return engine->path.c_str(); }
extern "C" const char *vesk_engine_reason(const VeskEngine *engine) {
  return engine->reason.c_str();
}
extern "C" const EngineDescriptor *vesk_engine_descriptor(const VeskEngine *engine) {
  // The descriptor lies in the engine library's own pages, so it may not be usable after
  // vesk_engine_close.
  return engine->descriptor;
}
