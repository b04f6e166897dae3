// vesk check --lines: every rejected line named as compilers name theirs, before the summary.
#include "tools/tool_runner.h"

namespace vesk::test {
namespace {

class VeskCheckLines : public ToolTest {};

// Two jobs and a second, clean file check that the four rejected lines of rejections.qel still
// come out together, in line order, ahead of the summary.
TEST_F(VeskCheckLines, NamesEachRejectedLineBeforeTheSummary) {
  std::string path = fixture("rejections.qel").string();
  ToolResult result = run_tool({"check", "--lines", "--jobs", "2", path, fixture("full_v14.qel")});
  EXPECT_EQ(result.status, 1) << result.err; // rejected values: the lint fails
  std::string expected = path + ":4: General: bad value\n" + path +
                         ":12: TimingPoints: out of range\n" + path +
                         ":16: Colours: out of range\n" + path + ":20: HitObjects: bad number\n";
  // Only the prefix is compared, so the summary after the four lines may vary; the lines
  // themselves must come first and in this exact order.
  EXPECT_EQ(result.out.substr(0, expected.size()), expected);
  EXPECT_NE(result.out.find("\nrejected values 4\n"), std::string::npos) << result.out;
}

TEST_F(VeskCheckLines, CleanFilesPrintOnlyTheSummaryAndJsonOutputsExcludeIt) {
  ToolResult clean = run_tool({"check", "--lines", fixture("full_v14.qel").string()});
  EXPECT_EQ(clean.status, 0) << clean.err;
  // rfind with position 0 is a starts-with test: with nothing rejected, the output opens straight
  // on the summary's files line.
  EXPECT_EQ(clean.out.rfind("files", 0), 0u) << clean.out;
  // --lines writes text only, so pairing it with either JSON form is a usage error.
  for (const char *json : {"--json", "--json-lines"})
    EXPECT_EQ(run_tool({"check", "--lines", json, fixture("full_v14.qel").string()}).status, 2);
}

} // namespace
} // namespace vesk::test
