/*
 * Resolves the engine library path, loads it with dlopen and checks its vesk_engine_v2 descriptor
 * before keeping the handle. The path comes from the explicit argument, then the environment, then
 * fixed directories around the executable, the install and the build. The constructor either ends
 * with handle_ and engine_ set, or closes what it opened and throws EngineLoadError. The
 * descriptor is reached through the loaded library, so use engine() only while the EngineLibrary
 * lives.
 */
#include "engine_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vesk::tool {
namespace {

namespace fs = std::filesystem;

fs::path executable_directory() {
  std::error_code error;
  // An empty path on failure makes default_candidates skip the two places relative to the
  // executable.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

// Candidate files in search order; the first one that exists is loaded.
std::vector<fs::path> default_candidates() {
  std::vector<fs::path> directories;
  fs::path here = executable_directory();
  if (!here.empty()) {
    directories.push_back(here);
    // For /opt/vesk/bin/vesk this adds /opt/vesk/bin and /opt/vesk/bin/../VESK_INSTALL_LIBDIR,
    // that is, the library directory beside bin.
    directories.push_back(here.parent_path() / VESK_INSTALL_LIBDIR);
  }
  directories.push_back(VESK_INSTALL_FULL_LIBDIR);
  directories.push_back(VESK_BUILD_LIBRARY_DIR);
  std::vector<fs::path> files;
  for (const fs::path &directory : directories) {
    // Each directory gives its soname file before its linker-name file, and the directories keep
    // the order pushed above.
    files.push_back(directory / VESK_ENGINE_SONAME);
    files.push_back(directory / VESK_ENGINE_LINKER_NAME);
  }
  return files;
}

std::string choose_library(const std::string &explicit_path) {
  // The explicit and environment paths are returned unchecked; a missing file surfaces as the
  // dlopen error.
  if (!explicit_path.empty())
    return explicit_path;
  if (const char *from_environment = std::getenv("VESK_ENGINE_LIBRARY");
      from_environment != nullptr && *from_environment != '\0')
    return from_environment;
  for (const fs::path &candidate : default_candidates()) {
    std::error_code error;
    // A candidate whose status cannot be read is treated as absent, and the search goes on.
    if (fs::is_regular_file(candidate, error))
      return candidate.string();
  }
  throw EngineLoadError(std::string("engine library ") + VESK_ENGINE_SONAME +
                        " not found next to the executable nor in " VESK_INSTALL_FULL_LIBDIR
                        " (use --library PATH or VESK_ENGINE_LIBRARY)");
}

// dlopen takes a name without a slash as a search-path lookup; a path given by the user is
// always meant as a file.
std::string as_file_path(const std::string &path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

} // namespace

EngineLibrary::EngineLibrary(const std::string &explicit_path)
    : path_(choose_library(explicit_path)) {
  // RTLD_NOW resolves every symbol here, so a broken library fails at load and not at its first
  // call; RTLD_LOCAL keeps its symbols out of later lookups.
  handle_ = dlopen(as_file_path(path_).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char *reason = dlerror();
    std::string text = reason != nullptr ? reason : "unknown error";
    // dlerror usually starts with the file name, which the message names already.
    if (std::string prefix = as_file_path(path_) + ": "; text.starts_with(prefix))
      text.erase(0, prefix.size());
    throw EngineLoadError("cannot load engine library " + path_ + ": " + text);
  }
  auto entry = reinterpret_cast<VeskEngineEntry>(dlsym(handle_, "vesk_engine_v2"));
  const EngineDescriptor *engine = entry != nullptr ? entry() : nullptr;
  // A descriptor without parse_beatmap is refused just like a missing entry point.
  if (engine == nullptr || engine->parse_beatmap == nullptr) {
    // The destructor does not run when the constructor throws, so each failure after a successful
    // dlopen closes the handle itself.
    dlclose(handle_);
    throw EngineLoadError(path_ + " is not a vesk engine library (no vesk_engine_v2)");
  }
  // Only an exact match is accepted; both older and newer ABI numbers are refused.
  if (engine->abi_version != VESK_ENGINE_ABI_VERSION) {
    dlclose(handle_);
    throw EngineLoadError(path_ + " has engine ABI " + std::to_string(engine->abi_version) +
                          ", this tool needs " + std::to_string(VESK_ENGINE_ABI_VERSION));
  }
  engine_ = engine;
}

EngineLibrary::~EngineLibrary() {
  if (handle_ != nullptr)
    dlclose(handle_);
}

} // namespace vesk::tool
