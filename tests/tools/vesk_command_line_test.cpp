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
  // Values must be plain decimal digits, so a sign, a space, trailing text or an empty string is
  // refused. --top accepts up to 2^64−1 and refuses one more. --jobs accepts 0 and refuses 257.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    ToolResult result = run_tool({"check", "--json", c.option, c.value, file});
    EXPECT_EQ(result.status, c.status) << result.err;
    // A refusal writes nothing to standard output and names the offending option in its message.
    if (c.status == exit_usage) {
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find(c.option), std::string::npos) << result.err;
    }
  }
}

TEST_F(VeskCommandLine, VersionFlagsPrintTheProjectVersion) {
  for (const char *flag : {"--version", "-V"}) {
    ToolResult result = run_tool({flag});
    EXPECT_EQ(result.status, exit_ok) << flag;
    // Both flags print only the name and version; the version command adds an engine line after
    // it.
    EXPECT_EQ(result.out, std::string("vesk ") + VESK_PROJECT_VERSION + "\n") << flag;
  }
  ToolResult version = run_tool({"version"});
  EXPECT_EQ(version.out.rfind(std::string("vesk ") + VESK_PROJECT_VERSION + "\nengine ", 0), 0u)
      << version.out;
}

// A close misspelling gets the nearest command suggested, even after --library; a word far from
// every command gets the full list instead.
TEST_F(VeskCommandLine, UnknownCommandsAreNamedWithTheNearestOne) {
  struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"inspct", "a.qel"}, "vesk: unknown command 'inspct'; did you mean 'inspect'?\n"},
      {{"--library", "x.so", "chekc", "maps"},
       "vesk: unknown command 'chekc'; did you mean 'check'?\n"},
      {{"verison"}, "vesk: unknown command 'verison'; did you mean 'version'?\n"},
      {{"convert", "a.qel"},
       "vesk: unknown command 'convert' (commands: inspect, check, render, version; see vesk "
       "--help)\n"},
  };
  for (const auto &c : cases) {
    ToolResult result = run_tool(c.arguments);
    EXPECT_EQ(result.status, exit_usage);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(VeskCommandLine, HelpListsTheCommandsThatExist) {
  ToolResult result = run_tool({"--help"});
  EXPECT_EQ(result.status, exit_ok);
  for (const char *command : {"inspect", "check", "version", "--version"})
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  // convert must not appear, as it is not a command, matching the previous test.
  EXPECT_EQ(result.out.find("convert"), std::string::npos) << result.out;
}

TEST_F(VeskCommandLine, DashReadsStandardInput) {
  std::string file = fixture("rejections.qel").string();
  ToolResult from_file = run_tool({"inspect", "--compact", file});
  // The fixture is fed as standard input. The piped document must equal the file's from its first
  // comma on, so only the leading file field may differ, reading '-'.
  ToolResult piped = run_tool({"inspect", "--compact", "-"}, Launch{.standard_input = file});
  EXPECT_EQ(piped.status, exit_ok) << piped.err;
  EXPECT_EQ(piped.out, "{\"file\":\"-\"" + from_file.out.substr(from_file.out.find(',')));
  ToolResult checked = run_tool({"check", "--json-lines", "-"}, Launch{.standard_input = file});
  EXPECT_EQ(checked.status, exit_rejected);
  EXPECT_NE(checked.out.find("{\"file\":\"-\",\"bytes\":"), std::string::npos) << checked.out;
  // With no standard input given, '-' reads nothing, which is an input error with its own message.
  ToolResult empty = run_tool({"inspect", "-"});
  EXPECT_EQ(empty.status, 3);
  EXPECT_EQ(empty.err, "vesk: -: standard input is empty\n");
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
    // /dev/full fails every write, so each command, including version and --help, must notice and
    // exit with status 6.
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
  // A 400000 KiB address-space limit leaves too little room for 200 workers' stacks but enough for
  // 4. The two runs differ only in job count, and the second reaches the normal rejected status.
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
