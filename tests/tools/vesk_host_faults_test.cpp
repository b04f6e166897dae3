// The tool against what once crashed it or misled its user: an engine of another ABI, a
// truncated engine library, a file truncated while it is checked, files that report no size.
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "tools/tool_runner.h"

namespace vesk::test {
namespace {

class VeskHostFaults : public ToolTest {};

using Json = nlohmann::json;

constexpr int exit_library = 5;

TEST_F(VeskHostFaults, AnEngineOfAnotherAbiIsNamedAndRefused) {
  ToolResult result = run_tool({"--library", VESK_FAKE_ENGINE_ABI2, "version"});
  EXPECT_EQ(result.status, exit_library) << result.err;
  EXPECT_NE(result.err.find("engine ABI 2, libvesk needs ABI 1"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(VeskHostFaults, ATruncatedEngineLibraryIsRefusedBeforeLoading) {
  std::ifstream whole(VESK_ENGINE_LIBRARY_PATH, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  ScratchDirectory scratch;
  for (std::size_t keep : {bytes.size() / 2, bytes.size() / 8}) {
    std::string path = (scratch / ("cut" + std::to_string(keep) + ".so")).string();
    write_text_file(path, bytes.substr(0, keep));
    ToolResult result = run_tool({"--library", path, "check", fixture("full_v14.qel").string()});
    EXPECT_EQ(result.status, exit_library) << result.err;
    EXPECT_NE(result.err.find(path + ": truncated"), std::string::npos) << result.err;
  }
}

TEST_F(VeskHostFaults, FilesOfProcAreReadNotCalledEmpty) {
  ToolResult result = run_tool({"check", "--json", "/proc/cpuinfo"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("empty file"), std::string::npos) << result.err;
  EXPECT_EQ(Json::parse(result.out)["files"], 1);
}

// A file cut short while the tool reads it is that file's failure, never a signal that loses
// the whole summary. A writer keeps truncating and rewriting the file during each run.
TEST_F(VeskHostFaults, AFileTruncatedDuringCheckFailsAloneAndTheTotalsStay) {
  ScratchDirectory scratch;
  std::string big = "qel file format v14\n[HitObjects]\n";
  while (big.size() < (8u << 20))
    big += "256,192,1000,1,0,0:0:0:0:\n";
  std::string path = (scratch / "shrinking.qel").string();
  write_text_file(path, big);
  std::atomic<bool> stop = false;
  std::jthread writer([&] {
    while (!stop)
      write_text_file(path, big); // opening for writing truncates it first
  });
  struct StopWriter {
    std::atomic<bool> &stop;
    ~StopWriter() { stop = true; }
  } stop_writer{stop}; // also when an assertion returns early
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    ToolResult result =
        run_tool({"check", "--json", "--jobs", "2", path, fixture("full_v14.qel").string()});
    // 1: the file was read whole but half written, its last line cut short and rejected.
    ASSERT_TRUE(result.status == 0 || result.status == 1 || result.status == 3)
        << result.status << result.err;
    Json summary = Json::parse(result.out);
    EXPECT_EQ(summary["files"].get<int>() + summary["failed_files"].get<int>(), 2);
    EXPECT_GE(summary["files"].get<int>(), 1); // the fixture, at least
  }
}

} // namespace
} // namespace vesk::test
