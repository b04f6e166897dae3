// Writes the fuzzers' seed corpora: small generated maps of every kind and short files of the
// format's corner cases for the beatmap fuzzers (each behind the control bytes that
// fuzz_input.h reads), and number texts for the number fuzzer. Files named on the command line
// are added to the beatmap seeds as they are.
//
// usage: write_fuzz_seeds DIR [FILE...]   (writes DIR/beatmap/ and DIR/number/)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "corpus_generator.h"

namespace {

namespace fs = std::filesystem;

// Every section, bit 9, large capacities, format version 14, no other preset.
const std::string all_sections("\xFF\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\0\0", 16);
// Every section, two elements of each array: lines find their arrays full.
const std::string tiny_arrays("\xFF\x01\x02\x02\x02\x02\x02\x02\x02\x02\0\0\0\0\0\0", 16);

// Each text below becomes two seeds, one behind all_sections and one behind tiny_arrays.
const char *const corner_cases[] = {
    "qel file format v14\n[General]\nAudioFilename: a.mp3\nAudioLeadIn : 500\n"
    "  AudioLeadIn:7\nPreviewTime: -1\nCountdown: Normal, HalfSpeed\nSampleSet: Soft\n"
    "StackLeniency: 0.7\nMode: 3\nUseSkinSprites: 1x\nLetterboxInBreaks: yes\n"
    "[general]\nMode: 1\n[General] \n",
    "\xEF\xBB\xBF qel file format v-3 x\nqel file format v+7\n// qel file format v9\n[Editor]\n"
    "VelocityPresets: 0.5,,x,2\nBeatDivisor: 100\nDistanceSpacing: -1\nBookmarks: 100,200\n"
    "TimelineZoom: inf\nGridSize: -7\n",
    "qel file format v99999999999999999999999999\r\n[Metadata]\r\nTitle: a:b\r\n"
    "TitleUnicode:\xe3\x80\x80x\xc2\xa0\r\nBeatmapID: -1\r\nBeatmapSetID: 2147483648\r\n"
    "Tags:\xe2\x80\x8b\r\n",
    "qel file format v4\n[Difficulty]\nHPDrainRate: 11\nCircleSize: 12\nApproachRate: 9.5\n"
    "SliderMultiplier: 1e9\nSliderTickRate: nan\nOverallDifficulty: -0\nApproachRate:\n",
    "qel file format v4\n[Events]\n//Background\n0,0,\"bg.jpg\",0,0\nVideo,500,clip.avi\n"
    "0,0,  \"a,b.jpg\"  \n2,100,200\nBreak,1000.5, 2000.25 \n2,300,100\n2,100\n"
    " A,0,0,1000,0,1\n_B,0,0\nLayers,0,0,x.png\nvideo,0,c.avi\n\t0,0,bg.jpg\n0,0\n",
    "qel file format v14\r\n[TimingPoints]\r\n100,500\r\n100,NaN\r\n100,nan,4,0,0,100,0,0\r\n"
    "100,-50,4,2,0,60,0,1\r\n100,333.333,4,2,0,100,1,0\r\n100, 333.333 ,4,2,0,100,1,0\r\n"
    "100,500,0x,1,0,100,1,0\r\n100,500,-4,1,0,100,1,0\r\n100,500,4,4,0,100,1,0\r\n"
    "100,500,\r\n100,500,4,1,0,100,1,0,x,y\r\n-2147483648,1\r\n100.5,500\r\n"
    "  100 ,  500 ,   4 ,   1 ,   0 ,   100 ,    1 ,    0\r\n"
    "1,0.12345678901234567,4,1,0,100,1,0\r\n1,1234567890.5,4,1,0,100,1,0\r\n[Colours\r\n",
    "qel file format v14\n[Colours]\nCombo1 : 255,128,0\nCombo1:255,128,0,200,1\n"
    "Combo 3 : 1,2,3\nCombo+3 : 1,2,3\nCombo1 : 255,128,0 // orange\nCombo1 : 255,128,0 /x\n"
    "Combo9 : 1,2,3\nAccent : x\nno colon\nCombo1 : 256,0,0\n",
    "qel file format v14\n[HitObjects]\n256,192,1000,1,0\n 256 , 192 , 1000 , 1 , 0\n"
    "256.9,-192.9,1000,1,0\n131073,0,0,1,0\n1,2,2147483648,1,0\n300,100,1000,12,0,3000\n"
    "256,192,1000,8,0\n64,192,1000,128,0,1500:0:0:0:0:\n64,192,1000,128,0,\n"
    "64,192,1000,128,0,1500,abc\n64,192,1000,128,0,1500;0\n256,192,1000,1,0,0:0:0:0:,x\n"
    "1,999,1234,101,47\n999,999,2147483647,128,99\n1,2,3,1,0 \n1,2,3,1,0,0:0:0:0:x\n"
    "100,100,1000,2,0,B|200:200|300:100,1,140\n100,100,1000,2,0,B,1,100\n"
    "100,100,1000,2,0,B|1:1|,1,100\n100,100,1000,2,0,L|1:1,9001,100\n"
    "100,100,1000,2,0,P|1:1|2:2,-3,-5,2|0,0:0|0:0,0:0:0:0:,extra\n"
    "100,100,1000,2,0,B|1:1,1,100,a,b:c,0:0\n100,100,1000,2,0,B| 100 : 200 | 300 : 400,1,100\n"
    "100,100,1000,2,0,B|0:0|L|2:2,1,100\n64,64,500,1,0,1:2:3:4:a.wav\n[Colours]\n",
    "qel file format v128\n[HitObjects]\n256.5,192.25,1000,1,0\n"
    "100,100,1000,2,0,B|0:0|1:1|L|2:2|3:3,1,100\n100,100,1000,2,0,B3|0:0|1:1,1,100\n"
    "100,100,1000,2,0,B|0:0|B4|1:1,1,100\n100,100,1000,2,0,B|0:0|L,1,100\n"
    "100,100,1000,2,0,B0|0:0,1,100\n100,100,1000,2,0,B|1.5:2.5|12345:1|-10:20,2,100.5\n",
};

// Each text is written twice, behind the first byte 0 and the first byte 1, which select
// float_bounds[0] and float_bounds[1] in the number fuzzer.
const char *const numbers[] = {
    "1.5",
    "-0",
    ".5",
    "5.",
    "+5",
    "+-5",
    "  7",
    "\n7",
    "5x",
    "0.1",
    "1e3",
    "1e",
    "1e-400",
    "1e400",
    "inf",
    "nan",
    "NaN",
    "-NaN",
    "+nAn",
    "NaNx",
    "infinity",
    "9007199254740993",
    "123456789012345678",
    "1234567890123456789",
    "0000000000000000001",
    "16777217",
    "131072",
    "131073",
    "2147483647",
    "-2147483647",
    "2147483648",
    "-2147483648",
    " 42 ",
    "0007",
    "7 7",
    "7.0",
    "-",
    "- 7",
    "",
    "99999999999999999999999999999",
    "3.4028235e38",
    "3.4028236e38",
    "1e-46",
    "4.9e-324",
    "2.2250738585072011e-308",
    "0.000000001",
    "12345678.12345678",
};

void write(const fs::path &path, const std::string &bytes) {
  // Binary mode writes the bytes unchanged, with no newline translation on any platform.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The stream state is checked after the write, so a file that failed to open is caught here as
  // well; any failure ends the program with status 1.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_fuzz_seeds DIR [FILE...]\n");
    // A missing DIR gives status 2, which keeps usage errors apart from write failures (status 1).
    return 2;
  }
  fs::path beatmap = fs::path(argv[1]) / "beatmap", number = fs::path(argv[1]) / "number";
  // create_directories also succeeds when the directory already exists, so the tool can be run
  // again over the same DIR.
  fs::create_directories(beatmap);
  fs::create_directories(number);
  int files = 0;
  vesk::corpus::GenerateOptions options;
  // Two scales, seeds 1 to 3 and every map kind; only 0.002 is below 0.005, so those names end in
  // "-small", such as "<kind>-2-small.bin".
  for (double scale : {0.002, 0.006}) {
    options.scale = scale;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      for (auto kind : vesk::corpus::all_map_kinds) {
        std::string text = vesk::corpus::generate_map(kind, seed, options).text;
        std::string name = std::string(vesk::corpus::map_kind_name(kind)) + "-" +
                           std::to_string(seed) + (scale < 0.005 ? "-small" : "");
        write(beatmap / (name + ".bin"), all_sections + text);
        ++files;
        // Tiny-array variants are written only for seed 1, which keeps the corpus smaller.
        if (seed == 1) {
          write(beatmap / (name + "-tiny-arrays.bin"), tiny_arrays + text);
          ++files;
        }
      }
    }
  }
  int index = 0;
  for (const char *text : corner_cases) {
    write(beatmap / ("corner-" + std::to_string(index) + ".bin"), all_sections + text);
    // index advances only in the second write, so both files of one case share a number:
    // corner-0.bin and corner-0-tiny-arrays.bin.
    write(beatmap / ("corner-" + std::to_string(index++) + "-tiny-arrays.bin"), tiny_arrays + text);
    files += 2;
  }
  // Extra arguments start at argv[2] and are numbered from 0, so the third argument becomes
  // fixture-0.bin.
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write(beatmap / ("fixture-" + std::to_string(i - 2) + ".bin"), all_sections + text);
    ++files;
  }
  // Number seeds are numbered consecutively across both bounds: "1.5" becomes 0.txt and 1.txt,
  // "-0" becomes 2.txt and 3.txt.
  index = 0;
  for (const char *text : numbers) {
    for (char bound : {'\0', '\1'}) {
      write(number / (std::to_string(index++) + ".txt"), std::string(1, bound) + text);
      ++files;
    }
  }
  std::printf("%d seed files in %s\n", files, argv[1]);
  return 0;
}
