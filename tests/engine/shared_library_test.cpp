// Loads each built engine library the way a host does and checks what it exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "vesk/engine.h"

namespace {

// The engine library of an implementation, in the build tree.
std::string library_path(const vesk::Implementation &impl) {
  return std::string(VESK_ENGINE_LIBRARY_DIR) + "/libvesk_engine_" + impl.name + ".so";
}

class SharedLibrary : public vesk::test::EveryImplementation {
protected:
  void SetUp() override {
    // RTLD_NOW resolves every undefined symbol while loading, so a missing dependency fails here
    // rather than on first call. RTLD_LOCAL keeps the library's symbols out of the global scope,
    // so each implementation's library is checked on its own.
    handle_ = dlopen(library_path(impl()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    entry_ = reinterpret_cast<VeskEngineEntry>(dlsym(handle_, "vesk_engine_v2"));
    ASSERT_NE(entry_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, and then the handle may still be
    // null.
    if (handle_ != nullptr)
      dlclose(handle_);
  }
  void *handle_ = nullptr;
  VeskEngineEntry entry_ = nullptr;
};

TEST_P(SharedLibrary, HandsOutOneDescriptorThatParses) {
  const EngineDescriptor *engine = entry_();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->abi_version, 1u);
  // Each call to the entry must return the same descriptor pointer.
  EXPECT_EQ(entry_(), engine);
  EXPECT_EQ(entry_(), engine);
  ASSERT_NE(engine->parse_beatmap, nullptr);

  // The text opens with a UTF-8 byte order mark and ends its version line with CRLF.
  vesk::test::GuardedBuffer buf("\xEF\xBB\xBFqel file format v9\r\n\r\n[General]\n");
  BeatmapRecord record = {};
  // The text sets no difficulty values, so the checks below show what the parse does with the
  // preset ones. Approach rate 6 follows overall difficulty 6, and circle size 11 comes back as
  // 10.
  record.overall_difficulty = 6;
  record.circle_size = 11;
  double presets[3] = {};
  // The host owns three doubles. After the parse the count is still 3 and the third holds 1.5.
  record.velocity_presets = {presets, 3};
  engine->parse_beatmap(buf.data(), buf.size(), &record, VESK_SECTION_ALL);
  EXPECT_EQ(record.format_version, 9);
  EXPECT_EQ(record.approach_rate, 6);
  EXPECT_EQ(record.circle_size, 10);
  EXPECT_EQ(record.velocity_presets.count, 3u);
  EXPECT_EQ(presets[2], 1.5);
}

// Defined dynamic symbols of a library, one per line as "<type> <name>".
std::vector<std::string> exported_symbols(const std::string &path) {
  // Single quotes keep spaces in the path from splitting the shell command.
  std::string command = "nm -D --defined-only '" + path + "'";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {"popen failed"};
  std::vector<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    // "<address> <type> <name>": keep type and name.
    std::size_t space = text.find(' ');
    symbols.push_back(space == std::string::npos ? text : text.substr(space + 1));
  }
  // A failed nm adds a marker line, so the comparison fails instead of passing on partial output.
  if (pclose(pipe) != 0)
    symbols.push_back("nm failed");
  return symbols;
}

TEST_P(SharedLibrary, ExportsOnlyTheEntry) {
  // Exactly one defined dynamic symbol is allowed: the entry, as a text-section symbol.
  EXPECT_EQ(exported_symbols(library_path(impl())), std::vector<std::string>{"T vesk_engine_v2"});
}

VESK_TEST_EVERY_IMPLEMENTATION(SharedLibrary);

} // namespace
