// vesk inspect, end to end: the JSON of fixture files, the section option, text that is not
// valid UTF-8, and arrays sized so that no line is ever dropped.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace vesk::test {
namespace {

class VeskInspect : public ToolTest {};

// Ordered: the expected files then list fields in the record's order, and the order is pinned.
using Json = nlohmann::ordered_json;

// One document per line (--compact); parsing also proves that the output is valid UTF-8.
std::vector<Json> parse_documents(const std::string &out) {
  std::vector<Json> documents;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    documents.push_back(Json::parse(line));
  return documents;
}

Json inspect_one(const std::vector<std::string> &arguments) {
  ToolResult result = run_tool(arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::vector<Json> documents = parse_documents(result.out);
  return documents.size() == 1 ? documents.front() : Json();
}

// fixtures/NAME.json holds the document of `vesk inspect fixtures/NAME.qel` without its "file".
// With VESK_UPDATE_EXPECTED=1 the test rewrites them instead: review the diff before committing.
TEST_F(VeskInspect, RecordsMatchTheExpectedFiles) {
  bool update = std::getenv("VESK_UPDATE_EXPECTED") != nullptr;
  for (const char *name : {"full_v14", "sliders_v128", "rejections", "text_bytes"}) {
    SCOPED_TRACE(name);
    std::string path = fixture(std::string(name) + ".qel").string();
    Json document = inspect_one({"inspect", "--compact", path});
    EXPECT_EQ(document["file"], path);
    document.erase("file");
    std::filesystem::path expected_path = fixture(std::string(name) + ".json");
    if (update) {
      write_text_file(expected_path, document.dump(2) + "\n");
      continue;
    }
    Json expected = Json::parse(read_text_file(expected_path));
    EXPECT_EQ(document, expected) << Json::diff(expected, document).dump(2);
  }
}

TEST_F(VeskInspect, PrettyAndCompactHoldTheSameDocuments) {
  std::string path = fixture("sliders_v128.qel").string();
  ToolResult pretty = run_tool({"inspect", "--pretty", path});
  ToolResult compact = run_tool({"inspect", "--compact", path});
  ASSERT_EQ(pretty.status, 0);
  ASSERT_EQ(compact.status, 0);
  EXPECT_EQ(Json::parse(pretty.out), Json::parse(compact.out));
  EXPECT_NE(pretty.out.find("\n  \"record\": {\n    \"format_version\": 128,\n"),
            std::string::npos);
  EXPECT_EQ(std::count(compact.out.begin(), compact.out.end(), '\n'), 1);
  EXPECT_EQ(run_tool({"inspect", path}).out, pretty.out); // pretty is the default
}

// The documents are written as they are made, yet their text is what a JSON library makes of
// the same values: layout, escapes and the digits of every number.
TEST_F(VeskInspect, TextIsThatOfTheReferenceSerializer) {
  ScratchDirectory scratch;
  write_text_file(scratch / "numbers.qel",
                  "qel file format v14\n[Difficulty]\nSliderMultiplier: 1e-5\n"
                  "SliderTickRate: 123456789012345678\n[TimingPoints]\n"
                  "-0,0.1,4,2,0,60,1,0\n1e3,-100.5,4,2,0,60,0,0\n[HitObjects]\n"
                  "0.1,384.75,1000,1,0,\"q\\\x01:\n");
  std::vector<std::string> paths = {(scratch / "numbers.qel").string()};
  for (const char *name : {"full_v14", "sliders_v128", "rejections", "text_bytes"})
    paths.push_back(fixture(std::string(name) + ".qel").string());
  for (const std::string &path : paths) {
    SCOPED_TRACE(path);
    ToolResult pretty = run_tool({"inspect", "--pretty", path});
    ToolResult compact = run_tool({"inspect", "--compact", path});
    ASSERT_EQ(pretty.status, 0) << pretty.err;
    ASSERT_EQ(compact.status, 0) << compact.err;
    EXPECT_EQ(pretty.out, Json::parse(pretty.out).dump(2) + "\n");
    EXPECT_EQ(compact.out, Json::parse(compact.out).dump() + "\n");
  }
}

// The tool's memory follows the largest array, not the output: once, a whole document was built
// in memory first and took a gigabyte for a 22.6 MB file.
TEST_F(VeskInspect, MemoryStaysBelowTheSizeOfTheOutput) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers add their own memory";
#endif
  ScratchDirectory scratch;
  std::string text = "qel file format v14\n[HitObjects]\n";
  for (int i = 0; text.size() < (8u << 20); ++i)
    text += std::to_string(i % 512) + ",192," + std::to_string(1000 + i) +
            (i % 3 == 0 ? ",2,0,B|100:100|200:50,1,150\n" : ",1,0,0:0:0:0:\n");
  write_text_file(scratch / "large.qel", text);
  ToolResult result = run_tool({"inspect", (scratch / "large.qel").string()},
                               Launch{.standard_output = (scratch / "large.json").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  std::uint64_t output_kib = std::filesystem::file_size(scratch / "large.json") / 1024;
  EXPECT_LT(result.max_resident_kib, output_kib / 2) << "output: " << output_kib << " KiB";
}

TEST_F(VeskInspect, DirectoriesAreWalkedAsCheckWalksThem) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / "maps/deeper");
  write_text_file(scratch / "maps/deeper/b.qel", "qel file format v14\n");
  write_text_file(scratch / "maps/a.txt", "qel file format v14\n");
  ToolResult result = run_tool({"inspect", "--compact", (scratch / "maps").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<Json> documents = parse_documents(result.out);
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0]["file"], (scratch / "maps/deeper/b.qel").string());
  result = run_tool({"inspect", "--compact", "--extension", ".txt", (scratch / "maps").string()});
  ASSERT_EQ(parse_documents(result.out).size(), 1u);
  EXPECT_EQ(parse_documents(result.out)[0]["file"], (scratch / "maps/a.txt").string());
}

TEST_F(VeskInspect, OneDocumentPerFileInTheOrderGiven) {
  std::string first = fixture("rejections.qel").string(), second = fixture("full_v14.qel").string();
  ToolResult result = run_tool({"inspect", "--compact", first, second});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> documents = parse_documents(result.out);
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["file"], first);
  EXPECT_EQ(documents[1]["file"], second);
}

TEST_F(VeskInspect, SectionsOptionChoosesWhatIsRead) {
  std::string path = fixture("full_v14.qel").string();
  Json all = inspect_one({"inspect", "--compact", path})["record"];
  Json some = inspect_one({"inspect", "--compact", "--sections", "Metadata, hitobjects", path});
  EXPECT_EQ(some["sections"], Json::parse(R"(["Metadata", "HitObjects"])"));
  const Json &record = some["record"];
  for (const char *field :
       {"title", "title_unicode", "beatmap_id", "sliders", "slider_points", "format_version"})
    EXPECT_EQ(record[field], all[field]) << field;
  // A slider's end time is derived from the timing points, which were not read.
  Json objects = record["hit_objects"], all_objects = all["hit_objects"];
  ASSERT_EQ(objects.size(), all_objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]["slider_index"] != -1)
      objects[i].erase("end_time"), all_objects[i].erase("end_time");
    EXPECT_EQ(objects[i], all_objects[i]) << i;
  }
  EXPECT_NE(all["audio_filename"], "");
  EXPECT_EQ(record["audio_filename"], "");
  EXPECT_EQ(record["timing_points"], Json::array());
  EXPECT_EQ(record["combo_colours"], Json::array());
  EXPECT_EQ(record["velocity_presets"], Json::array()); // no default presets without Editor
  EXPECT_EQ(record["hp_drain_rate"], 5.0);              // the default, [Difficulty] not read
}

TEST_F(VeskInspect, TextThatIsNotUtf8IsReplacedNeverCopied) {
  Json record = inspect_one({"inspect", "--compact", fixture("text_bytes.qel").string()})["record"];
  struct {
    const char *field;
    std::string text;
  } cases[] = {
      {"title", "broken \uFFFD byte"},
      {"title_unicode", "truncated \uFFFD"},     // one replacement per broken sequence
      {"artist", "overlong \uFFFD\uFFFD slash"}, // C0 never starts a sequence
      {"artist_unicode", "surrogate \uFFFD\uFFFD\uFFFD half"},
      {"creator", "four bytes \U0001F3B5 note"},    // valid text is kept as it is
      {"version", std::string("zero \0 byte", 11)}, // a zero byte is text, escaped
      {"tags", "tab\there \"quoted\" back\\slash"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(record[c.field], c.text) << c.field;
}

// Files whose every line fills the arrays as much as a line can: if a capacity were short by
// one element, a line would be rejected and counted.
std::string dense_beatmap(int version, const char *line_end, int sliders, int items) {
  std::string text = "qel file format v" + std::to_string(version) + line_end;
  text += std::string("[Editor]") + line_end + "VelocityPresets: 1,2,3,4,5,6,7" + line_end;
  text += std::string("[HitObjects]") + line_end;
  const char letters[] = "LPCB";
  for (int i = 0; i < sliders; ++i) {
    text += "1,1," + std::to_string(1000 + i) + ",2,0,B";
    for (int k = 0; k < items; ++k) {
      if (version >= 128 && k % 2 == 1)
        text += std::string("|") + letters[k % 4];
      // Appended piece by piece: GCC 12 at -O3 misreads `"|" + std::string` as an overlapping
      // copy.
      text += '|';
      text += std::to_string(k);
      text += ':';
      text += std::to_string(i);
    }
    text += ",1,100";
    text += line_end;
    text += "5,5," + std::to_string(5000 + i) + ",1,0" + line_end;
  }
  return text;
}

TEST_F(VeskInspect, ArraysAlwaysHaveRoomForEveryLine) {
  struct {
    int version;
    const char *line_end;
  } cases[] = {{14, "\n"}, {14, "\r"}, {14, "\r\n"}, {128, "\n"}, {128, "\r"}};
  constexpr int sliders = 300, items = 12;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.line_end[0] == '\r' ? " CR" : " LF"));
    ScratchDirectory scratch;
    write_text_file(scratch / "dense.qel", dense_beatmap(c.version, c.line_end, sliders, items));
    Json record = inspect_one({"inspect", "--compact", (scratch / "dense.qel").string()})["record"];
    EXPECT_EQ(record["invalid_value_count"], 0);
    EXPECT_EQ(record["hit_objects"].size(), 2u * sliders);
    EXPECT_EQ(record["sliders"].size(), size_t(sliders));
    EXPECT_EQ(record["slider_points"].size(), size_t(sliders * items));
    // Each curve change closes a segment, and the last one is closed at the end.
    size_t segments = c.version >= 128 ? size_t(sliders * (items / 2 + 1)) : 0u;
    EXPECT_EQ(record["slider_segments"].size(), segments);
    EXPECT_EQ(record["velocity_presets"].size(), 7u);
  }
}

} // namespace
} // namespace vesk::test
