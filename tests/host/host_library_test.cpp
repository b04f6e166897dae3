// libvesk's engine choice, file reading, ownership and defaults, through its C API: every
// failure comes back as a status with a message that names the file or the engine.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/host_support.h"

namespace vesk::test {
namespace {

// One open attempt: its status, a copy of the error message, and the engine owned so it is closed.
struct Opened {
  VeskStatus status;
  std::string message;
  EnginePtr engine;
};

// A null which asks for the best engine. The check ties success to a non-null engine, so a call
// never returns OK with no engine or an engine with an error. The message is copied before error
// goes out of scope.
Opened open_engine(const char *which) {
  VeskEngine *engine = nullptr;
  VeskError error;
  VeskStatus status = vesk_engine_open(which, &engine, &error);
  EXPECT_EQ(status == VESK_OK, engine != nullptr);
  return {status, error.message, EnginePtr(engine)};
}

TEST(EngineChoice, BestIsTheAvx2EngineWhenTheProcessorCanRunIt) {
  // An empty string of missing features means the processor can run the AVX2 engine. Otherwise the
  // test is skipped, naming what is lacking.
  if (*vesk_missing_avx2_features() != '\0')
    GTEST_SKIP() << "this processor lacks " << vesk_missing_avx2_features();
  Opened best = open_engine(nullptr);
  ASSERT_EQ(best.status, VESK_OK) << best.message;
  EXPECT_STREQ(vesk_engine_name(best.engine.get()), "avx2");
  // The engine's reason for being chosen must mention AVX2.
  EXPECT_NE(std::string(vesk_engine_reason(best.engine.get())).find("AVX2"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(vesk_engine_path(best.engine.get())));
  // The loaded descriptor must carry the ABI version these headers were built with.
  EXPECT_EQ(vesk_engine_descriptor(best.engine.get())->abi_version, VESK_ENGINE_ABI_VERSION);
}

// Where the AVX2 engine cannot run, asking for it by name or by file is a processor error that
// says why in words that fit the machine: what an x86-64 processor lacks, or, on any other
// architecture, that the engine exists only for x86-64.
TEST(EngineChoice, RefusesTheAvx2EngineWhereItCannotRunSayingWhy) {
  // The same query decides whether to skip and supplies the expected wording.
  std::string missing = vesk_missing_avx2_features();
  if (missing.empty())
    GTEST_SKIP() << "this processor can run the AVX2 engine";
#if defined(__x86_64__)
  std::string why = "this processor lacks " + missing + ", which the AVX2 engine needs";
#else
  std::string why = "the AVX2 engine is built for x86-64 only";
#endif
  // The engine is asked for once by name and once by file path. Both must fail the same way.
  for (std::string which : {"avx2", "./libvesk_engine_avx2.so"}) {
    Opened opened = open_engine(which.c_str());
    EXPECT_EQ(opened.status, VESK_ERROR_CPU);
    // The message is which, ": ", then the reason. For example, "avx2: this processor lacks ..."
    // on x86-64.
    EXPECT_EQ(opened.message, which + ": " + why);
  }
}

TEST(EngineChoice, NamedEngineOpensOrSaysWhichFileIsMissing) {
  Opened generic = open_engine("generic");
  // The generic engine may not be installed. It must either open under the name "generic" or fail
  // naming the file it looked for.
  if (generic.status == VESK_OK) {
    EXPECT_STREQ(vesk_engine_name(generic.engine.get()), "generic");
    return;
  }
  EXPECT_EQ(generic.status, VESK_ERROR_ENGINE_MISSING);
  EXPECT_NE(generic.message.find("libvesk_engine_generic.so"), std::string::npos)
      << generic.message;
}

// Each of these once ended in a crash or a silent success somewhere; now each is a status.
TEST(EngineChoice, RefusesWhatItCannotRunWithAStatusAndTheFileName) {
  // Damaged copies of the real engine file are built: half of it, an eighth, its first 64 bytes,
  // 100 'x' bytes and an empty file. Each must be refused with a load error rather than loaded.
  ScratchDirectory scratch;
  std::string engine_path = vesk_engine_path(&best_engine());
  std::ifstream whole(engine_path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  std::string half = scratch.file("half.so", std::string_view(bytes).substr(0, bytes.size() / 2));
  std::string text = scratch.file("text.so", std::string(100, 'x'));
  std::string eighth =
      scratch.file("eighth.so", std::string_view(bytes).substr(0, bytes.size() / 8));
  std::string header_only = scratch.file("header.so", std::string_view(bytes).substr(0, 64));
  struct {
    std::string which;
    VeskStatus status;
    const char *message_part;
  } cases[] = {
      {VESK_FAKE_ENGINE_ABI2, VESK_ERROR_ENGINE_ABI, "engine ABI 2, libvesk needs ABI 1"},
      {half, VESK_ERROR_ENGINE_LOAD, "truncated"},
      {eighth, VESK_ERROR_ENGINE_LOAD, "truncated"},
      {header_only, VESK_ERROR_ENGINE_LOAD, "truncated"},
      {text, VESK_ERROR_ENGINE_LOAD, "not an ELF file"},
      {scratch.file("empty.so", ""), VESK_ERROR_ENGINE_LOAD, "too short"},
      {(scratch / "absent.so").string(), VESK_ERROR_ENGINE_LOAD, "cannot open"},
      {"fastest", VESK_ERROR_ARGUMENT, "unknown engine 'fastest'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.which);
    Opened opened = open_engine(c.which.c_str());
    EXPECT_EQ(opened.status, c.status) << opened.message;
    EXPECT_NE(opened.message.find(c.message_part), std::string::npos) << opened.message;
    // Cases given as paths, that is any with a '/', must also name that path in the message. Bare
    // names like "fastest" need only the reason.
    if (c.which.find('/') != std::string::npos) {
      EXPECT_NE(opened.message.find(c.which), std::string::npos) << opened.message;
    }
  }
}

TEST(EngineChoice, AnEngineThatOverrunsItsArraysIsCaught) {
  // This engine opens normally. Its fault shows only when a parse reports more entries than it had
  // room for.
  Opened broken = open_engine(VESK_FAKE_ENGINE_BROKEN);
  ASSERT_EQ(broken.status, VESK_OK) << broken.message;
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  // "x" has no comma, so measuring gives the engine room for 0 breaks. The engine reports 1, which
  // the library must refuse.
  EXPECT_EQ(vesk_parse_buffer(broken.engine.get(), "x", 1, VESK_SECTION_ALL, &beatmap, &error),
            VESK_ERROR_ENGINE_CONTRACT);
  // A contract failure leaves no beatmap for the caller.
  EXPECT_EQ(beatmap, nullptr);
  EXPECT_NE(std::string(error.message).find("a count of 1 for breaks with room for 0"),
            std::string::npos)
      << error.message;
}

TEST(FileReading, RefusesWhatIsNotABeatmapFileNamingIt) {
  ScratchDirectory scratch;
  std::string fifo = (scratch / "fifo").string();
  // A named pipe exists but is not a regular file. Opening it for reading could block, so it must
  // be refused by its type.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string binary(5000, 'a');
  // One NUL byte at 4000 in 5000 bytes of text is enough for the file to be refused as binary.
  binary[4000] = '\0';
  struct {
    std::string path;
    VeskStatus status;
    const char *reason;
  } cases[] = {
      {(scratch / "absent.qel").string(), VESK_ERROR_FILE, ": no such file"},
      {(scratch / "").string(), VESK_ERROR_FILE, ": is a directory"},
      {fifo, VESK_ERROR_FILE, ": not a regular file"},
      {scratch.file("empty.qel", ""), VESK_ERROR_NOT_BEATMAP, ": empty file"},
      {scratch.file("binary.qel", binary), VESK_ERROR_NOT_BEATMAP, ": binary file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    VeskBeatmap *beatmap = nullptr;
    VeskError error;
    EXPECT_EQ(vesk_parse_file(&best_engine(), c.path.c_str(), VESK_SECTION_ALL, &beatmap, &error),
              c.status);
    EXPECT_EQ(beatmap, nullptr);
    // rfind with position 0 finds the text only at the start. The message must begin with the path
    // followed by the reason.
    EXPECT_EQ(std::string(error.message).rfind(c.path + c.reason, 0), 0u) << error.message;
  }
}

// Files of /proc say they are empty; their text is only there when read.
TEST(FileReading, ReadsFilesThatReportNoSize) {
  // The zero size is asserted first, so the test really covers a file whose size lies.
  struct stat info {};
  ASSERT_EQ(stat("/proc/self/status", &info), 0);
  ASSERT_EQ(info.st_size, 0);
  VeskBeatmap *beatmap = nullptr;
  VeskError error;
  ASSERT_EQ(
      vesk_parse_file(&best_engine(), "/proc/self/status", VESK_SECTION_ALL, &beatmap, &error),
      VESK_OK)
      << error.message;
  BeatmapPtr owned(beatmap);
  EXPECT_GT(owned->input_length, 20u);
  // /proc/self/status begins with its "Name:" field, so the text read is the real file content.
  EXPECT_EQ(std::string(owned->input, 5), "Name:");
}

TEST(Ownership, AResultOutlivesTheCallersBuffer) {
  // The caller's buffer is overwritten and freed before the result is read. The record's spans
  // must therefore point into memory the beatmap owns.
  auto text = std::make_unique<std::string>("[Metadata]\nTitle: Harbour Lights\n[HitObjects]\n"
                                            "1,2,300,1,0,1:0:0:0:\n");
  BeatmapPtr beatmap = parse_text(*text);
  std::memset(text->data(), 'x', text->size());
  text.reset();
  EXPECT_EQ(text_of(beatmap->record.title), "Harbour Lights");
  ASSERT_EQ(beatmap->record.hit_objects.count, 1u);
  EXPECT_EQ(text_of(elements<HitObject>(beatmap->record.hit_objects)[0].hit_sample), "1:0:0:0:");
}

// Every host of the project reads a file without a version line the same way.
TEST(Defaults, AFileWithoutVersionLineGetsTheCustomaryValues) {
  BeatmapPtr beatmap = parse_text("[HitObjects]\n256,192,1000,1,0\n");
  const BeatmapRecord &r = beatmap->record;
  EXPECT_EQ(r.format_version, 14);
  EXPECT_EQ(elements<HitObject>(r.hit_objects)[0].start_time, 1000.0); // no old-file offset
  EXPECT_EQ(r.preview_time, -1);
  EXPECT_EQ(r.countdown, 1u);
  EXPECT_EQ(r.sample_volume, 100);
  EXPECT_EQ(r.stack_leniency, 0.7);
  EXPECT_EQ(r.beat_divisor, 4);
  EXPECT_EQ(r.beatmap_id, -1);
  EXPECT_EQ(r.beatmap_set_id, -1);
  for (double difficulty : {r.hp_drain_rate, r.circle_size, r.overall_difficulty, r.approach_rate})
    EXPECT_EQ(difficulty, 5.0);
  EXPECT_EQ(r.slider_multiplier, 1.4);
  EXPECT_EQ(r.slider_tick_rate, 1.0);
  // With no presets given, the record still has three, the third being 1.5.
  ASSERT_EQ(r.velocity_presets.count, 3u);
  EXPECT_EQ(elements<double>(r.velocity_presets)[2], 1.5);
}

// Only a v4 file gets the offset: 1000 becomes 1024. A v5 file, or one with no version line, keeps
// 1000.
TEST(Defaults, OnlyAFileThatSaysItIsOldGetsTheOffset) {
  struct {
    const char *text;
    double start_time;
  } cases[] = {
      {"qel file format v4\n[HitObjects]\n256,192,1000,1,0\n", 1024},
      {"qel file format v5\n[HitObjects]\n256,192,1000,1,0\n", 1000},
      {"[HitObjects]\n256,192,1000,1,0\n", 1000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    BeatmapPtr beatmap = parse_text(c.text);
    EXPECT_EQ(elements<HitObject>(beatmap->record.hit_objects)[0].start_time, c.start_time);
  }
}

TEST(Errors, EveryStatusHasANameAndArgumentsAreChecked) {
  VeskError error;
  VeskBeatmap *beatmap = nullptr;
  // A null buffer with a non-zero length is an argument error, and it still fills in a message.
  EXPECT_EQ(vesk_parse_buffer(&best_engine(), nullptr, 5, 0, &beatmap, &error),
            VESK_ERROR_ARGUMENT);
  EXPECT_NE(error.message[0], '\0');
  // A null error pointer is accepted, and a null path is still reported through the status.
  EXPECT_EQ(vesk_parse_file(&best_engine(), nullptr, 0, &beatmap, nullptr), VESK_ERROR_ARGUMENT);
  // Every status from VESK_OK up to the last error must have a real name.
  for (int status = VESK_OK; status <= VESK_ERROR_ENGINE_CONTRACT; ++status)
    EXPECT_STRNE(vesk_status_name(VeskStatus(status)), "unknown");
  // The version string must at least contain a '.'.
  EXPECT_NE(std::string(vesk_version()).find('.'), std::string::npos);
}

} // namespace
} // namespace vesk::test
