// The vesk command line, end to end: numbers that are refused rather than wrapped, output that
// cannot be written, and worker threads the system refuses.
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace vesk::test {
namespace {

class VeskCommandLine : public ToolTest {};

constexpr int exit_ok = 0, exit_rejected = 1, exit_usage = 2, exit_internal = 6;

TEST_F(VeskCommandLine, NumbersAreDigitsWithinTheirRange) {
  std::string file = fixture("full_v14.qel").string();
  struct {
    const char *option;
    const char *value;
    int status;
  } cases[] = {
      {"--top", "-1", exit_usage}, // once read as SIZE_MAX
      {"--top", "", exit_usage},   // once read as 0
      {"--top", "18446744073709551616", exit_usage},
      {"--top", "18446744073709551615", exit_ok},
      {"--top", "0", exit_ok},
      {"--top", " 3", exit_usage},
      {"--top", "+3", exit_usage},
      {"--top", "3x", exit_usage},
      {"--jobs", "-1", exit_usage},
      {"--jobs", "257", exit_usage}, // more than the cap
      {"--jobs", "", exit_usage},
      {"--jobs", "1", exit_ok},
      {"--jobs", "0", exit_ok}, // one per core
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    ToolResult result = run_tool({"check", "--json", c.option, c.value, file});
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status == exit_usage) {
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.option), std::string::npos) << result.err;
    }
  }
}

// Standard output on a full disk: every command notices, says so and fails.
TEST_F(VeskCommandLine, OutputThatCannotBeWrittenIsAnError) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  std::string file = fixture("rejections.qel").string();
  std::vector<std::vector<std::string>> cases = {
      {"version"}, {"--help"}, {"inspect", file}, {"check", file}, {"check", "--json", file},
  };
  for (const auto &arguments : cases) {
    SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
    ToolResult result = run_tool(arguments, Launch{.standard_output = "/dev/full"});
    EXPECT_EQ(result.status, exit_internal);
    EXPECT_NE(result.err.find("vesk: cannot write to standard output"), std::string::npos)
        << result.err;
  }
}

// Each worker's stack needs address space: with too little, the threads cannot start. The tool
// must say so and end, not wait forever for workers that were never there.
TEST_F(VeskCommandLine, WorkersThatCannotStartEndTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  ToolResult result = run_tool({"check", "--jobs", "200", fixture("").string()},
                               Launch{.address_space_kib = 400000});
  EXPECT_EQ(result.status, exit_internal);
  EXPECT_NE(result.err.find("vesk: cannot start 200 worker threads"), std::string::npos)
      << result.err;
  // With enough room the same run works.
  EXPECT_EQ(
      run_tool({"check", "--jobs", "4", fixture("").string()}, Launch{.address_space_kib = 400000})
          .status,
      exit_rejected);
}

} // namespace
} // namespace vesk::test
