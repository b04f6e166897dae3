// vesk check and the tool's errors, end to end: totals that agree with inspect, the exit
// statuses, one-line messages that name the file, and a batch that goes on past bad files.
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace vesk::test {
namespace {

// Two empty fixtures, so check results and error cases are reported under separate suite names.
class VeskCheck : public ToolTest {};
class VeskErrors : public ToolTest {};

using Json = nlohmann::json;

// The exit statuses as these tests expect them; no test in this file uses 4.
constexpr int exit_ok = 0, exit_rejected = 1, exit_usage = 2, exit_input = 3, exit_library = 5,
              exit_internal = 6;

// Puts "check --json" in front of the given arguments and checks the status without stopping the
// test. It returns the parsed summary, so output that is not JSON makes Json::parse throw and
// fails the test.
Json check_summary(const std::vector<std::string> &arguments, int expected_status) {
  std::vector<std::string> all = {"check", "--json"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ToolResult result = run_tool(all);
  EXPECT_EQ(result.status, expected_status) << result.err;
  return Json::parse(result.out);
}

// Counts newline bytes, so a last line without one is not counted; each tool message ends in a
// newline, so this equals the number of messages.
std::size_t line_count(const std::string &text) {
  return std::count(text.begin(), text.end(), '\n');
}

TEST_F(VeskCheck, TotalsAgreeWithWhatInspectReports) {
  std::vector<std::string> names = {"full_v14.qel", "rejections.qel", "sliders_v128.qel",
                                    "text_bytes.qel"};
  // Each fixture's inspect document is summed here, so check's totals can be compared field by
  // field.
  std::uint64_t bytes = 0, hit_objects = 0, invalid = 0, ignored = 0, rejecting = 0;
  for (const std::string &name : names) {
    ToolResult result = run_tool({"inspect", "--compact", fixture(name).string()});
    Json document = Json::parse(result.out);
    const Json &record = document["record"];
    bytes += document["size"].get<std::uint64_t>();
    hit_objects += record["hit_objects"].size();
    invalid += record["invalid_value_count"].get<std::uint64_t>();
    ignored += record["ignored_event_count"].get<std::uint64_t>();
    // The bool from != adds one for each file with any rejected value, giving
    // files_with_rejections.
    rejecting += record["invalid_value_count"] != 0;
  }
  ASSERT_GT(invalid, 0u); // rejections.qel holds rejected values, so check fails as a lint
  // The whole fixture directory is walked, so the four names above must be every .qel file in it,
  // since files is compared with names.size().
  Json summary = check_summary({"--jobs", "2", fixture("").string()}, exit_rejected);
  EXPECT_EQ(summary["files"], names.size());
  EXPECT_EQ(summary["failed_files"], 0);
  EXPECT_EQ(summary["bytes"], bytes);
  EXPECT_EQ(summary["hit_objects"], hit_objects);
  EXPECT_EQ(summary["invalid_value_count"], invalid);
  EXPECT_EQ(summary["ignored_event_count"], ignored);
  EXPECT_EQ(summary["files_with_rejections"], rejecting);
  // Only the first entry is checked: rejections.qel is expected to lead the top list.
  EXPECT_EQ(summary["top_rejecting_files"][0]["file"], fixture("rejections.qel").string());
}

TEST_F(VeskCheck, CleanFilesExitWithZero) {
  Json summary = check_summary({fixture("full_v14.qel").string()}, exit_ok);
  EXPECT_EQ(summary["files"], 1);
  EXPECT_EQ(summary["invalid_value_count"], 0);
  EXPECT_EQ(summary["top_rejecting_files"], Json::array());
}

std::string beatmap_with_bad_lines(int bad_lines) {
  std::string text = "qel file format v14\n[HitObjects]\n256,192,1000,1,0\n";
  for (int i = 0; i < bad_lines; ++i)
    text += "not,a,hit,object\n";
  return text;
}

TEST_F(VeskCheck, TopListsTheFilesWithMostRejectionsFirst) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / "deeper/still");
  write_text_file(scratch / "one.qel", beatmap_with_bad_lines(1));
  write_text_file(scratch / "deeper/three.qel", beatmap_with_bad_lines(3));
  write_text_file(scratch / "deeper/still/two.qel", beatmap_with_bad_lines(2));
  write_text_file(scratch / "b_two.qel", beatmap_with_bad_lines(2));
  write_text_file(scratch / "clean.qel", beatmap_with_bad_lines(0));
  // Totals are 1+3+2+2+0 = 8 rejected values in 4 of the 5 files; --top 3 drops one.qel, which has
  // the fewest.
  Json summary = check_summary({"--top", "3", scratch.path().string()}, exit_rejected);
  EXPECT_EQ(summary["files"], 5);
  EXPECT_EQ(summary["files_with_rejections"], 4);
  EXPECT_EQ(summary["invalid_value_count"], 8);
  Json expected = Json::array();
  // Expected order: three rejections first, then the two files with 2 each, ordered by full path,
  // since b_two.qel sorts before deeper/still/two.qel.
  for (auto [name, count] :
       {std::pair{"deeper/three.qel", 3}, {"b_two.qel", 2}, {"deeper/still/two.qel", 2}})
    expected.push_back({{"file", (scratch / name).string()}, {"invalid_value_count", count}});
  EXPECT_EQ(summary["top_rejecting_files"], expected); // ties in path order
}

TEST_F(VeskCheck, DirectoriesGiveOnlyFilesWithTheExtension) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / "nested");
  write_text_file(scratch / "nested/map.qel", beatmap_with_bad_lines(0));
  // Bytes that are not a beatmap, under a .png name; the explicit length of 16 keeps the embedded
  // zero bytes in the string.
  write_text_file(scratch / "cover.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  write_text_file(scratch / "notes.txt", "qel file format v14\n");
  // With the default .qel only nested/map.qel counts, which also shows that directories are walked
  // recursively.
  EXPECT_EQ(check_summary({scratch.path().string()}, exit_ok)["files"], 1);
  // With txt only notes.txt is read; a lone header line rejects nothing, so the status stays 0.
  EXPECT_EQ(check_summary({"--extension", "txt", scratch.path().string()}, exit_ok)["files"], 1);
  // '*' takes every file: map.qel and notes.txt are read, the .png fails as input, so files 2,
  // failed_files 1 and status 3.
  Json every = check_summary({"--extension", "*", scratch.path().string()}, exit_input);
  EXPECT_EQ(every["files"], 2);
  EXPECT_EQ(every["failed_files"], 1);
}

TEST_F(VeskCheck, ExtensionTakesAnOptionalDotAndRefusesPatterns) {
  ScratchDirectory scratch;
  write_text_file(scratch / "map.qel", beatmap_with_bad_lines(0));
  struct {
    const char *extension;
    int status;
  } cases[] = {
      {"qel", exit_ok}, {".qel", exit_ok}, {"*", exit_ok},      {"*.qel", exit_usage},
      {"", exit_usage}, {".", exit_usage}, {"q/l", exit_usage}, {"..qel", exit_usage},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("'") + c.extension + "'");
    ToolResult result =
        run_tool({"check", "--json", "--extension", c.extension, scratch.path().string()});
    EXPECT_EQ(result.status, c.status) << result.err;
    // Accepted values must still find map.qel; refused ones must name the option in the error
    // message.
    if (c.status == exit_ok)
      EXPECT_EQ(Json::parse(result.out)["files"], 1);
    else
      EXPECT_NE(result.err.find("--extension"), std::string::npos) << result.err;
  }
}

// A directory that gives nothing is worth a warning: a wrong --extension or a wrong path would
// otherwise pass as a clean run.
TEST_F(VeskCheck, DirectoryWithoutMatchingFilesIsWarnedAbout) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / "empty");
  std::filesystem::create_directories(scratch / "other/deeper");
  write_text_file(scratch / "other/deeper/notes.txt", "qel file format v14\n");
  // Both directories give no .qel file, one of them holding only a nested .txt. Each gets its own
  // warning in argument order, and the warnings do not fail the run, so the good file keeps the
  // status at 0.
  ToolResult result = run_tool({"check", "--json", (scratch / "empty").string(),
                                (scratch / "other").string(), fixture("full_v14.qel").string()});
  EXPECT_EQ(result.status, exit_ok);
  EXPECT_EQ(result.err, "vesk: " + (scratch / "empty").string() +
                            ": warning: no file ending in .qel\nvesk: " +
                            (scratch / "other").string() + ": warning: no file ending in .qel\n");
  EXPECT_EQ(Json::parse(result.out)["files"], 1);
}

TEST_F(VeskCheck, BrokenSymbolicLinksInATreeAreUnreadableInputs) {
  ScratchDirectory scratch;
  write_text_file(scratch / "good.qel", beatmap_with_bad_lines(0));
  // The links cover a dangling target, a two-link loop, a dangling link without the extension and
  // a working alias of good.qel.
  std::filesystem::create_symlink("nowhere.qel", scratch / "dangling.qel");
  std::filesystem::create_symlink("loop_b.qel", scratch / "loop_a.qel");
  std::filesystem::create_symlink("loop_a.qel", scratch / "loop_b.qel");
  std::filesystem::create_symlink("nowhere.png", scratch / "cover.png"); // not a beatmap
  std::filesystem::create_symlink("good.qel", scratch / "alias.qel");    // read like a file
  ToolResult result = run_tool({"check", "--json", scratch.path().string()});
  EXPECT_EQ(result.status, exit_input);
  Json summary = Json::parse(result.out);
  // good.qel and alias.qel are read. The dangling link and both loop links are the three failures,
  // while cover.png is skipped by its extension and prints nothing.
  EXPECT_EQ(summary["files"], 2);
  EXPECT_EQ(summary["failed_files"], 3);
  EXPECT_EQ(line_count(result.err), 3u) << result.err;
  for (const char *message : {"dangling.qel: dangling symbolic link",
                              "loop_a.qel: symbolic link loop", "loop_b.qel: symbolic link loop"})
    EXPECT_NE(result.err.find(message), std::string::npos) << message << "\n" << result.err;
}

// One object per input, failures included, each on its own line; nothing else on the output.
TEST_F(VeskCheck, JsonLinesGiveOneObjectPerFile) {
  ScratchDirectory scratch;
  write_text_file(scratch / "two.qel", beatmap_with_bad_lines(2));
  std::filesystem::create_symlink("nowhere.qel", scratch / "dangling.qel");
  std::string missing = (scratch / "missing.qel").string();
  // A directory, a plain file and a missing path, under two jobs. The lines may come in any order,
  // so they are keyed by file below.
  ToolResult result = run_tool({"check", "--json-lines", "--jobs", "2", scratch.path().string(),
                                fixture("full_v14.qel").string(), missing});
  EXPECT_EQ(result.status, exit_input);
  std::map<std::string, Json> by_file;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    Json object = Json::parse(line);
    // Keyed on the file field, so a file reported twice would overwrite its entry and leave fewer
    // than four.
    by_file[object["file"]] = object;
  }
  // The four inputs are two.qel and dangling.qel from the directory, the fixture, and the missing
  // path.
  ASSERT_EQ(by_file.size(), 4u) << result.out;
  Json two = by_file[(scratch / "two.qel").string()];
  EXPECT_EQ(two["invalid_value_count"], 2);
  EXPECT_EQ(two["hit_objects"], 1);
  // bytes is the file's exact size, derived from the same builder that wrote it.
  EXPECT_EQ(two["bytes"], beatmap_with_bad_lines(2).size());
  EXPECT_EQ(by_file[fixture("full_v14.qel").string()]["invalid_value_count"], 0);
  // A failed input's object holds only file and error, with no counts.
  EXPECT_EQ(by_file[missing], Json({{"file", missing}, {"error", "no such file"}}));
  EXPECT_EQ(by_file[(scratch / "dangling.qel").string()]["error"], "dangling symbolic link");
  // The two JSON forms exclude each other.
  EXPECT_EQ(run_tool({"check", "--json", "--json-lines", missing}).status, exit_usage);
}

// A file name in --lines output is escaped like everywhere else in text output.
TEST_F(VeskCheck, LinesOptionEscapesTheFileName) {
  ScratchDirectory scratch;
  // The name holds an ESC byte; text output shows it as \e, written \\e in the C++ literal below.
  write_text_file(scratch / "bad\x1bname.qel", beatmap_with_bad_lines(1));
  ToolResult result = run_tool({"check", "--lines", scratch.path().string()});
  EXPECT_EQ(result.status, exit_rejected) << result.err;
  EXPECT_EQ(result.out.rfind(scratch.path().string() + "/bad\\ename.qel:4: HitObjects: ", 0), 0u)
      << result.out;
}

TEST_F(VeskCheck, HumanSummaryAndNoProgressBarWhenNotOnATerminal) {
  ToolResult result = run_tool({"check", fixture("rejections.qel").string()});
  EXPECT_EQ(result.status, exit_rejected);
  // Nothing goes to standard error when every input is read, even though values were rejected.
  EXPECT_EQ(result.err, "");
  for (const char *label : {"files ", "bytes ", "hit objects ", "rejected values ",
                            "ignored events ", "MB/s", "files with rejected values: 1"})
    EXPECT_NE(result.out.find(label), std::string::npos) << label;
  // A carriage return would mean a progress line redrawn in place; none is expected, since the
  // test's output is not a terminal.
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
}

// Each bad input: one line on standard error naming it, the good file still processed.
TEST_F(VeskErrors, BadInputsAreNamedAndTheBatchGoesOn) {
  // Each case builds one bad input with make; missing.qel's builder does nothing, so that path
  // does not exist.
  struct Case {
    const char *name;
    std::function<void(const std::filesystem::path &)> make;
    const char *message;
  } cases[] = {
      {"missing.qel", [](auto &) {}, "no such file"},
      {"empty.qel", [](auto &p) { write_text_file(p, ""); }, "empty file"},
      {"binary.qel",
       [](auto &p) { write_text_file(p, "qel file format v14\n" + std::string(3, '\0')); },
       "binary file"},
      {"pipe.qel", [](auto &p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"locked.qel",
       [](auto &p) {
         write_text_file(p, beatmap_with_bad_lines(0));
         // Mode 0 makes opening fail for any user but the superuser, which gives the Permission
         // denied text.
         chmod(p.c_str(), 0);
       },
       "cannot open: Permission denied"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "locked.qel" && geteuid() == 0)
      continue; // permissions do not stop the superuser
    // A fresh scratch directory for each case keeps one case's bad file out of the next.
    ScratchDirectory scratch;
    std::filesystem::path bad = scratch / c.name, good = scratch / "good.qel";
    c.make(bad);
    write_text_file(good, beatmap_with_bad_lines(0));
    std::string expected = "vesk: " + bad.string() + ": " + c.message;

    // The bad file comes first, so the good file's document in the output shows the batch goes on
    // past a failure.
    ToolResult inspect = run_tool({"inspect", "--compact", bad.string(), good.string()});
    EXPECT_EQ(inspect.status, exit_input);
    EXPECT_EQ(line_count(inspect.err), 1u);
    // The single error line must start with "vesk: <path>: <message>"; only the prefix is
    // compared.
    EXPECT_EQ(inspect.err.rfind(expected, 0), 0u) << inspect.err;
    EXPECT_EQ(line_count(inspect.out), 1u); // the good file's document
    EXPECT_NE(inspect.out.find(good.string()), std::string::npos);

    ToolResult check = run_tool({"check", "--json", bad.string(), good.string()});
    EXPECT_EQ(check.status, exit_input);
    EXPECT_EQ(check.err.rfind(expected, 0), 0u) << check.err;
    EXPECT_EQ(line_count(check.err), 1u);
    Json summary = Json::parse(check.out);
    // files counts only inputs that were read; the bad one is counted in failed_files instead.
    EXPECT_EQ(summary["files"], 1);
    EXPECT_EQ(summary["failed_files"], 1);
  }
}

// A file name may hold any byte but '/' and zero: on a terminal, control bytes and escape
// sequences would act instead of showing, so text output escapes them. JSON keeps the name.
TEST_F(VeskErrors, FileNamesAreEscapedInTextOutput) {
  struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"red\x1b[31m.qel", "red\\e[31m.qel"},
      {"two\nlines\r.qel", "two\\nlines\\r.qel"},
      {"bell\a\x7f.qel", "bell\\x07\\x7f.qel"},
      {"csi\xc2\x9b[2J.qel", "csi\\u009b[2J.qel"}, // C1 control in UTF-8
      {"raw\x9b[2J.qel", "raw\\x9b[2J.qel"},       // C1 control as a lone byte
      {"back\\slash.qel", "back\\\\slash.qel"},
      {"caf\xc3\xa9 \xe2\x99\xaa.qel", "caf\xc3\xa9 \xe2\x99\xaa.qel"}, // printable UTF-8 kept
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shown);
    ScratchDirectory scratch;
    write_text_file(scratch / c.name, beatmap_with_bad_lines(1));
    std::string present = (scratch / c.name).string();
    // A missing twin with the same bytes in its name puts the escaped name on standard error as
    // well.
    std::string missing = (scratch / ("missing-" + c.name)).string();
    ToolResult text = run_tool({"check", present, missing});
    EXPECT_EQ(text.status, exit_input);
    EXPECT_EQ(text.err,
              "vesk: " + scratch.path().string() + "/missing-" + c.shown + ": no such file\n");
    // The summary's list of rejecting files shows each name on its own line, indented by two
    // spaces.
    EXPECT_NE(text.out.find("  " + scratch.path().string() + "/" + c.shown + "\n"),
              std::string::npos)
        << text.out;
    if (c.name.rfind("raw", 0) == 0)
      continue; // not UTF-8: JSON holds U+FFFD instead
    ToolResult json = run_tool({"check", "--json", present});
    // JSON gives the name back unescaped, so escaping applies to text output only.
    EXPECT_EQ(Json::parse(json.out)["top_rejecting_files"][0]["file"], present);
  }
}

// An engine whose spans point outside the input would have the tool print other memory, or
// fault: each such file is an internal error (exit 6) and the other files still go on.
TEST_F(VeskErrors, SpansOutsideTheInputAreInternalErrorsForThatFile) {
  ScratchDirectory scratch;
  write_text_file(scratch / "honest.qel", "whole input\n");
  struct {
    const char *first_line;
    const char *field;
  } cases[] = {
      {"elsewhere", "title"},
      {"past the end", "tags"},
      {"hit sample,", "hit_sample"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first_line);
    std::filesystem::path lying = scratch / "lying.qel";
    // The first line of lying.qel selects which field the engine at VESK_LYING_ENGINE_PATH answers
    // with an out-of-range span, as named in the expected message.
    write_text_file(lying, std::string(c.first_line) + "\n");
    std::string expected = "vesk: " + lying.string() +
                           ": internal error: engine returned a text span outside the input (" +
                           c.field + ")\n";
    struct {
      std::vector<std::string> command;
      std::string honest_output; // the other file's result is still there
    } commands[] = {
        {{"inspect", "--compact"}, "\"title\":\"whole input\\n\""},
        {{"check", "--json"}, "\"files\": 1,"},
    };
    for (const auto &command : commands) {
      SCOPED_TRACE(command.command.front());
      // --library goes before the command, as in the library tests below.
      std::vector<std::string> arguments = {"--library", VESK_LYING_ENGINE_PATH};
      arguments.insert(arguments.end(), command.command.begin(), command.command.end());
      // lying.qel comes first, so the honest file's result in the output shows work went on after
      // the internal error.
      arguments.insert(arguments.end(), {lying.string(), (scratch / "honest.qel").string()});
      ToolResult result = run_tool(arguments);
      // The internal error decides the exit status even though the honest file succeeded.
      EXPECT_EQ(result.status, exit_internal);
      EXPECT_EQ(result.err, expected);
      EXPECT_NE(result.out.find(command.honest_output), std::string::npos) << result.out;
    }
  }
}

TEST_F(VeskErrors, EngineLibraryProblemsStopWithTheirOwnStatus) {
  ScratchDirectory scratch;
  // The file exists but is not a library, so loading fails for a different reason than a missing
  // path; only the message prefix is compared.
  write_text_file(scratch / "not_a_library.so", "plain text\n");
  std::string file = fixture("full_v14.qel").string();
  struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    const char *message;
  } cases[] = {
      {{"--library", "/nonexistent/libvesk_engine_avx2.so", "inspect", file},
       {},
       "cannot load engine library /nonexistent/libvesk_engine_avx2.so"},
      {{"--library", (scratch / "not_a_library.so").string(), "inspect", file},
       {},
       "cannot load engine library"},
      {{"check", file},
       {"VESK_ENGINE_LIBRARY=/nonexistent/engine.so"},
       "cannot load engine library /nonexistent/engine.so"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    // run_tool also takes environment entries; the third case names the library through
    // VESK_ENGINE_LIBRARY instead of --library.
    ToolResult result = run_tool(c.arguments, c.environment);
    EXPECT_EQ(result.status, exit_library);
    EXPECT_EQ(line_count(result.err), 1u);
    EXPECT_EQ(result.err.rfind(std::string("vesk: ") + c.message, 0), 0u) << result.err;
    // A library failure stops the run before anything is written to standard output.
    EXPECT_EQ(result.out, "");
  }
  // The same library found by itself, or named explicitly, works.
  EXPECT_EQ(run_tool({"--library", VESK_ENGINE_LIBRARY_PATH, "inspect", file}).status, exit_ok);
}

TEST_F(VeskErrors, BadCommandLinesExitWithUsageStatus) {
  // The cases are no command, inspect without a file, an unknown section name, two conflicting
  // format flags, a non-numeric --top and an unknown command.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"inspect"},
      {"inspect", "--sections", "General,Nowhere", fixture("full_v14.qel").string()},
      {"inspect", "--pretty", "--compact", fixture("full_v14.qel").string()},
      {"check", "--top", "many", fixture("").string()},
      {"frobnicate"},
  };
  for (const auto &arguments : cases) {
    ToolResult result = run_tool(arguments);
    EXPECT_EQ(result.status, exit_usage) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // --help alone is not a usage error.
  EXPECT_EQ(run_tool({"--help"}).status, exit_ok);
}

} // namespace
} // namespace vesk::test
