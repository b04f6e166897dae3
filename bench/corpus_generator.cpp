/*
 * Generates deterministic text maps in the qel format, optionally with a JSON document holding the
 * same records, plus a few adversarial inputs for the bench. generate_corpus draws map kinds by
 * weight until the text reaches a byte target. generate_map seeds a Random and turns the kind into
 * a Profile, and a MapBuilder writes the sections in a fixed order through a Writer that appends
 * text and, in step, JSON, counting each record. One Random is shared by reference between the
 * builder and its Writer, so every draw, including the junk lines of messy maps, shifts all later
 * output. The adversarial makers build their strings directly.
 */
#include "corpus_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vesk::corpus {
namespace {

// splitmix64: tiny, fast, and the same sequence on every platform.
class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves by a fixed increment on each call, and the output is a mix of the new state,
  // so the whole sequence follows from the seed alone.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint32_t below(std::uint32_t n) {
    // Keeps the top 32 bits and scales them by n through a 64-bit product, taking its high half.
    // Top bits 0x80000000 (half the range) with n = 10 give (2^31 * 10) >> 32 = 5. The result
    // stays below n, and n = 0 gives 0.
    return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
  }
  // Both ends are included: between(3, 7) calls below(5) and yields 3 to 7. hi must not be below
  // lo.
  int between(int lo, int hi) { return lo + static_cast<int>(below(std::uint32_t(hi - lo + 1))); }
  // The top 53 bits times 2^-53 give a double in [0, 1), never 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // p = 0 is never true and p >= 1 is always true. Each call consumes a draw either way.
  bool chance(double p) { return unit() < p; }
  // N is the array length, so each entry is equally likely. Repeated entries in the tables below
  // weight the choice.
  template <class T, std::size_t N> const T &pick(const T (&items)[N]) { return items[below(N)]; }

private:
  std::uint64_t state_;
};

// Invented words for titles, names and tags.
constexpr const char *words[] = {
    "amber",  "bright", "cascade", "drift",  "ember",   "falling", "glow",   "horizon",
    "island", "jade",   "kite",    "lumen",  "meadow",  "night",   "orbit",  "prism",
    "quartz", "river",  "signal",  "tide",   "umbra",   "velvet",  "wander", "xylo",
    "yonder", "zephyr", "static",  "hollow", "crimson", "silver",  "echo",   "pulse",
};
// UTF-8 titles: CJK, accented Latin and a full-width space.
constexpr const char *unicode_words[] = {
    "\xe6\x98\x9f\xe7\xa9\xba",
    "\xe3\x81\x8d\xe3\x82\x89\xe3\x82\x81\xe3\x81\x8f",
    "caf\xc3\xa9",
    "\xe5\xa4\x9c\xe6\x98\x8e\xe3\x81\x91",
    "na\xc3\xafve",
    "\xe3\x80\x80\xe9\x9f\xb3",
    "\xed\x95\x98\xeb\x8a\x98",
};
// Picked by sample_field(). The first entry appears three times, so it comes up in three draws of
// eight.
constexpr const char *sample_fields[] = {"0:0:0:0:", "0:0:0:0:", "0:0:0:0:",  "1:0:0:0:",
                                         "2:0:0:0:", "0:2:0:0:", "1:2:0:70:", "0:0:0:0:hit.wav"};
// In messy maps these follow about 3% of line ends and fill the [Fonts] section. None of them is
// written to the JSON or counted as a record.
constexpr const char *junk_lines[] = {
    "",
    "   ",
    "\t \t",
    "// a comment line",
    "   // an indented comment",
    "[NotAHeader",
    "[Broken header] with a tail",
    "this line is junk",
    "key without a colon",
    "::::",
    ",,,,,",
    "  [Indented]",
    "\x01\x02 control bytes",
    "no_such_key: value",
    "AudioLeadIn: not-a-number",
    "/ single slash",
    "1,2",
    "256,192,notatime,1,0",
};

// The defaults describe a modern map, and make_profile() changes them per kind. version decides
// which settings, curve letters and timing-point fields are written: TitleUnicode from 10,
// ApproachRate from 8, and two-field timing points below 5. messy turns on random line ends, junk
// lines and spacing variants.
struct Profile {
  int version = 14;
  bool crlf = true;
  bool messy = false;
  int mode = 0;
  int keys = 4;
  int hit_objects = 2000;
  double slider_share = 0.5;
  double spinner_share = 0.01;
  int timing_points = 100;
  int storyboard_sprites = 0;
  int breaks = 2;
  bool fractional = false;    // fractional coordinates and path points
  bool curve_changes = false; // curve-change items and degrees in slider paths
  bool modern_fields = true;  // hit samples, edge fields, eight timing-point fields
  bool editor = true;
  bool colours = true;
};

// Holds the text and JSON being built. rng and profile are references, so both must outlive the
// Writer; in MapBuilder they are the builder's own references.
class Writer {
public:
  Writer(Random &rng, const Profile &profile, bool with_json)
      : rng_(rng), profile_(profile), with_json_(with_json) {}

  std::string text;
  std::string json;
  // Counted by MapBuilder: one per setting, file event, break, timing point, combo colour and hit
  // object.
  std::uint64_t records = 0;

  // Text.
  void put(std::string_view s) { text.append(s); }
  void put(char c) { text.push_back(c); }
  void put_int(std::int64_t v) { text.append(format_int(v)); }
  // In messy maps about one line end in 33 is followed by a junk line, which can fall inside any
  // section. The chance() draw happens at every line end of a messy map, so it changes all later
  // draws.
  void end_line() {
    put_eol();
    if (profile_.messy && rng_.chance(0.03)) {
      put(rng_.pick(junk_lines));
      put_eol();
    }
  }
  void put_eol() {
    if (profile_.messy) {
      // CRLF and LF are each listed twice and a lone CR once, giving weights 2/5, 2/5 and 1/5.
      // line_count counts only '\n', so a line ended by a lone CR adds no line.
      static constexpr const char *ends[] = {"\r\n", "\n", "\r", "\r\n", "\n"};
      put(rng_.pick(ends));
    } else {
      put(profile_.crlf ? "\r\n" : "\n");
    }
  }

  // JSON, in step with the text.
  void jput(std::string_view s) {
    if (with_json_)
      json.append(s);
  }
  // Adds no escaping. Every string passed here is a table word, a file name, digits with
  // separators or a UTF-8 phrase, and none of these holds a quote or a backslash.
  void jstr(std::string_view s) {
    if (!with_json_)
      return;
    json.push_back('"');
    json.append(s);
    json.push_back('"');
  }
  // Separator before the next element of an array or object.
  void jsep(bool &first) {
    // first is the builder's first_, reset by each header, so only the first element of a section
    // or array goes without a comma.
    if (!first)
      jput(",");
    first = false;
  }

  // Returned by value: a caller often holds several numbers at once.
  static std::string format_int(std::int64_t v) {
    // 24 bytes hold any int64, whose longest form is 20 characters with the sign.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
  }
  // Fixed notation with at most `decimals` fraction digits, trailing zeros dropped; never "-0".
  static std::string format_real(double v, int decimals) {
    // Examples: (2.50, 2) is formatted as 2.50 and trimmed to 2.5. (3.0, 2) gives 3.00 and then 3.
    // (-0.001, 2) gives -0.00, is trimmed to -0, and is returned as 0. Trimming happens only when
    // a point is present, so (100.0, 0), written as 100, keeps its zeros.
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    char *end = result.ptr;
    if (std::memchr(buffer, '.', static_cast<std::size_t>(end - buffer)) != nullptr) {
      while (end[-1] == '0')
        --end;
      if (end[-1] == '.')
        --end;
    }
    std::string s(buffer, end);
    return s == "-0" ? "0" : s;
  }
  // Fifteen significant digits, as editors write beat and pixel lengths.
  static std::string format_significant(double v) {
    // Example: -100 / 0.9 is written as -111.111111111111, and a whole value such as 400 carries
    // no point.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
  }

private:
  Random &rng_;
  const Profile &profile_;
  bool with_json_;
};

// Writes one map in a fixed section order; rng_ and p_ belong to the caller and must outlive the
// builder. first_ carries the comma state of the current JSON object or array from header() to the
// jsep() calls of its elements.
class MapBuilder {
public:
  MapBuilder(Random &rng, const Profile &profile, bool with_json)
      : rng_(rng), p_(profile), w_(rng, profile, with_json) {
    // A tempo of 90 to 240 beats per minute gives a beat of 250 to about 667 ms. Example: 2000
    // objects, a 500 ms beat and a start of 1000 give an end of 1000 + 2000 * 500 * 0.55 + 1000 =
    // 552,000 ms. PreviewTime, bookmarks and break positions are drawn inside that span.
    beat_length_ = 60000.0 / rng_.uniform(90.0, 240.0);
    start_time_ = rng_.between(0, 2000);
    // Objects come on average every half beat.
    end_time_ = start_time_ + p_.hit_objects * beat_length_ * 0.55 + 1000.0;
  }

  // The JSON opens with the version, and each later section adds its key after a comma, which
  // works because the version always comes first. Comment lines, storyboard lines, sound samples
  // and the [Fonts] section have no JSON counterpart. line_count is taken from the finished text.
  GeneratedMap build() {
    // About 70% of messy maps get a byte-order mark before the version line.
    if (p_.messy && rng_.chance(0.7))
      w_.put("\xEF\xBB\xBF");
    w_.put("qel file format v");
    w_.put_int(p_.version);
    w_.end_line();
    w_.end_line();
    w_.jput("{\"version\":");
    w_.jput(Writer::format_int(p_.version));
    general();
    if (p_.editor)
      editor();
    metadata();
    difficulty();
    events();
    timing_points();
    if (p_.colours)
      colours();
    if (p_.messy)
      unknown_section();
    hit_objects();
    w_.jput("}");
    GeneratedMap map;
    map.text = std::move(w_.text);
    map.json = std::move(w_.json);
    map.record_count = w_.records;
    map.line_count = static_cast<std::uint64_t>(std::count(map.text.begin(), map.text.end(), '\n'));
    return map;
  }

private:
  // Given a JSON key, appends ,"key": and the opener; the section closes it with } or ]. Resetting
  // first_ here keeps the first element of each section free of a leading comma. Messy maps get
  // trailing spaces or a tab after the header one time in five.
  void header(std::string_view name, std::string_view json_key, std::string_view json_open) {
    w_.put(name);
    if (p_.messy && rng_.chance(0.2))
      w_.put(rng_.chance(0.5) ? "  " : "\t");
    w_.end_line();
    if (!json_key.empty()) {
      w_.jput(",\"");
      w_.jput(json_key);
      w_.jput("\":");
      w_.jput(json_open);
    }
    first_ = true;
  }
  void section_end() { w_.end_line(); }

  // One key/value line; `quoted` says whether its JSON value is a string.
  void setting(std::string_view key, std::string_view value, bool quoted) {
    // Messy maps write one setting in ten as '  key :  value'. Otherwise version 14 and later put
    // a space after the colon when the key length is odd: 'Title' (5) gives 'Title: x', and 'Mode'
    // (4) gives 'Mode:0'. An unquoted value goes into the JSON as written, so it must already be a
    // valid JSON number.
    if (p_.messy && rng_.chance(0.1)) {
      w_.put("  ");
      w_.put(key);
      w_.put(" :  ");
    } else {
      w_.put(key);
      w_.put(p_.version >= 14 && (key.size() & 1) ? ": " : ":");
    }
    w_.put(value);
    w_.end_line();
    w_.jsep(first_);
    w_.jstr(key);
    w_.jput(":");
    if (quoted)
      w_.jstr(value);
    else
      w_.jput(value);
    ++w_.records;
  }
  void setting_int(std::string_view key, std::int64_t v) {
    setting(key, std::string(Writer::format_int(v)), false);
  }
  void setting_real(std::string_view key, double v, int decimals) {
    setting(key, std::string(Writer::format_real(v, decimals)), false);
  }

  // Writes n words, n from lo to hi inclusive, with single spaces between them. With unicode set,
  // each word has an even chance of coming from the UTF-8 table.
  std::string phrase(int lo, int hi, bool unicode) {
    std::string s;
    int n = rng_.between(lo, hi);
    for (int i = 0; i < n; ++i) {
      if (i)
        s += ' ';
      s += unicode && rng_.chance(0.5) ? rng_.pick(unicode_words) : rng_.pick(words);
    }
    return s;
  }

  // PreviewTime is -1 in one map in ten. WidescreenStoryboard is written only for maps with
  // sprites, and the three optional flags only from version 14.
  void general() {
    header("[General]", "general", "{");
    setting("AudioFilename", "audio.mp3", true);
    setting_int("AudioLeadIn", rng_.chance(0.8) ? 0 : rng_.between(100, 2000));
    setting_int("PreviewTime", rng_.chance(0.1) ? -1 : rng_.between(0, int(end_time_)));
    setting_int("Countdown", rng_.between(0, 1));
    static constexpr const char *sets[] = {"Normal", "Soft", "Drum"};
    setting("SampleSet", rng_.pick(sets), true);
    setting("StackLeniency", rng_.chance(0.7) ? "0.7" : "0.5", false);
    setting_int("Mode", p_.mode);
    setting_int("LetterboxInBreaks", rng_.between(0, 1));
    if (p_.version >= 14) {
      if (p_.storyboard_sprites > 0)
        setting_int("WidescreenStoryboard", 1);
      if (rng_.chance(0.3))
        setting_int("SamplesMatchPlaybackRate", 1);
      if (rng_.chance(0.1))
        setting_int("EpilepsyWarning", 1);
    }
    w_.jput("}");
    section_end();
  }

  // Bookmarks are written only when at least one was drawn. GridSize is 4 shifted by 0 to 3
  // places: 4, 8, 16 or 32.
  void editor() {
    header("[Editor]", "editor", "{");
    std::string bookmarks;
    int marks = rng_.between(0, 8);
    for (int i = 0; i < marks; ++i) {
      if (i)
        bookmarks += ',';
      bookmarks += Writer::format_int(rng_.between(0, int(end_time_)));
    }
    if (marks)
      setting("Bookmarks", bookmarks, true);
    setting_real("DistanceSpacing", rng_.uniform(0.5, 2.5), 2);
    static constexpr int divisors[] = {1, 2, 3, 4, 4, 4, 6, 8, 12, 16};
    setting_int("BeatDivisor", rng_.pick(divisors));
    setting_int("GridSize", 4 << rng_.below(4));
    setting_real("TimelineZoom", rng_.uniform(0.5, 4.0), 7);
    if (rng_.chance(0.2))
      setting("VelocityPresets", "0.5,1,1.5,2", true);
    w_.jput("}");
    section_end();
  }

  void metadata() {
    header("[Metadata]", "metadata", "{");
    std::string title = phrase(1, 4, false);
    setting("Title", title, true);
    if (p_.version >= 10)
      setting("TitleUnicode", phrase(1, 4, true), true);
    setting("Artist", phrase(1, 2, false), true);
    if (p_.version >= 10)
      setting("ArtistUnicode", phrase(1, 2, true), true);
    setting("Creator", rng_.pick(words), true);
    static constexpr const char *names[] = {"Easy", "Normal", "Hard", "Insane", "Expert", "Extra"};
    setting("Version", rng_.pick(names), true);
    if (p_.version >= 10) {
      setting("Source", rng_.chance(0.5) ? phrase(1, 3, false) : "", true);
      setting("Tags", phrase(5, 40, false), true);
      setting_int("BeatmapID", rng_.between(1, 4000000));
      setting_int("BeatmapSetID", rng_.chance(0.05) ? -1 : rng_.between(1, 2000000));
    }
    w_.jput("}");
    section_end();
  }

  void difficulty() {
    header("[Difficulty]", "difficulty", "{");
    // Half steps from 0 to 10 with one decimal: 13 * 0.5 prints 6.5, and 12 * 0.5 prints 6 after
    // trimming.
    setting_real("HPDrainRate", rng_.between(0, 20) * 0.5, 1);
    // In key mode CircleSize holds the key count.
    setting_real("CircleSize", p_.mode == 3 ? p_.keys : rng_.between(4, 14) * 0.5, 1);
    setting_real("OverallDifficulty", rng_.between(0, 20) * 0.5, 1);
    if (p_.version >= 8)
      setting_real("ApproachRate", rng_.between(0, 20) * 0.5, 1);
    static constexpr const char *multipliers[] = {
        "1", "1.4", "1.6", "1.8", "2", "2.4", "0.999999999999999"};
    // These strings go unchanged into both the text and the JSON, where they read as numbers.
    setting("SliderMultiplier", rng_.pick(multipliers), false);
    setting("SliderTickRate", rng_.chance(0.8) ? "1" : "2", false);
    w_.jput("}");
    section_end();
  }

  // Writes one line type,time,"name" with an optional ,0,0 tail. The name becomes a top-level JSON
  // string under json_key and counts as one record.
  void file_event(std::string_view type, int time, std::string_view name, std::string_view json_key,
                  bool trailing) {
    w_.put(type);
    w_.put(',');
    w_.put_int(time);
    w_.put(",\"");
    w_.put(name);
    w_.put('"');
    if (trailing)
      w_.put(",0,0");
    w_.end_line();
    w_.jput(",\"");
    w_.jput(json_key);
    w_.jput("\":");
    w_.jstr(name);
    ++w_.records;
  }

  // [Events] has no header() call, so the background, video and breaks go into the JSON as
  // top-level keys. Break i starts at start + span * (i + 0.5), where span is the map length over
  // breaks + 1. A map from 0 to 30,000 ms with two breaks has a span of 10,000, so its breaks
  // start at 5,000 and 15,000 and last 5 to 15 s.
  void events() {
    w_.put("[Events]");
    w_.end_line();
    w_.put("//Background and Video events");
    w_.end_line();
    file_event("0", 0, "bg.jpg", "background", true);
    if (rng_.chance(0.2))
      file_event(rng_.chance(0.5) ? "Video" : "1", rng_.between(-500, 500), "clip.mp4", "video",
                 false);
    w_.put("//Break Periods");
    w_.end_line();
    w_.jput(",\"breaks\":[");
    first_ = true;
    double span = (end_time_ - start_time_) / (p_.breaks + 1);
    for (int i = 0; i < p_.breaks; ++i) {
      int start = int(start_time_ + span * (i + 0.5));
      int end = start + rng_.between(5000, 15000);
      w_.put(rng_.chance(0.8) ? "2," : "Break,");
      w_.put_int(start);
      w_.put(',');
      w_.put_int(end);
      w_.end_line();
      w_.jsep(first_);
      w_.jput("[");
      w_.jput(Writer::format_int(start));
      w_.jput(",");
      w_.jput(Writer::format_int(end));
      w_.jput("]");
      ++w_.records;
    }
    w_.jput("]");
    static constexpr const char *layers[] = {"Background", "Fail", "Pass", "Foreground"};
    // Every sprite is written under this Layer 0 comment. The layer drawn for a sprite appears
    // only in its own line.
    w_.put("//Storyboard Layer 0 (Background)");
    w_.end_line();
    for (int i = 0; i < p_.storyboard_sprites; ++i)
      storyboard_sprite(rng_.pick(layers));
    w_.put("//Storyboard Layer 1 (Fail)");
    w_.end_line();
    w_.put("//Storyboard Layer 2 (Pass)");
    w_.end_line();
    w_.put("//Storyboard Sound Samples");
    w_.end_line();
    if (p_.storyboard_sprites > 0) {
      int samples = rng_.between(0, 20);
      for (int i = 0; i < samples; ++i) {
        w_.put("Sample,");
        w_.put_int(rng_.between(0, int(end_time_)));
        w_.put(",0,\"sb/hit.wav\",");
        w_.put_int(rng_.between(20, 100));
        w_.end_line();
      }
    }
    section_end();
  }

  // A sprite or animation with its commands: the bulk of a storyboard's lines.
  void storyboard_sprite(std::string_view layer) {
    // Writes one sprite line, then 3 to 24 command lines with values from -10 to 640. Each command
    // starts at the running time, which then advances by half its duration, so commands overlap.
    // Two-character indents mark nested commands.
    bool animation = rng_.chance(0.15);
    w_.put(animation ? "Animation," : "Sprite,");
    w_.put(layer);
    static constexpr const char *origins[] = {"Centre", "TopLeft", "CentreLeft", "BottomCentre"};
    w_.put(',');
    w_.put(rng_.pick(origins));
    w_.put(",\"sb/");
    w_.put(rng_.pick(words));
    w_.put(animation ? ".png\"," : ".png\",");
    w_.put_int(rng_.between(-100, 740));
    w_.put(',');
    w_.put_int(rng_.between(-100, 580));
    if (animation)
      w_.put(",12,50,LoopForever");
    w_.end_line();
    int commands = rng_.between(3, 24);
    int time = rng_.between(0, int(end_time_));
    for (int i = 0; i < commands; ++i) {
      bool nested = rng_.chance(0.15);
      w_.put(nested ? (rng_.chance(0.5) ? "  " : "__") : (rng_.chance(0.9) ? " " : "_"));
      int duration = rng_.between(0, 3000);
      switch (rng_.below(6)) {
      case 0:
        w_.put("F,0,");
        break;
      case 1:
        w_.put("M,");
        w_.put_int(rng_.between(0, 2));
        w_.put(',');
        break;
      case 2:
        w_.put("S,0,");
        break;
      case 3:
        w_.put("R,1,");
        break;
      case 4:
        w_.put("C,0,");
        break;
      // A loop line carries its own start and count, so it skips the shared time and value fields
      // below.
      default:
        w_.put("L,");
        w_.put_int(time);
        w_.put(',');
        w_.put_int(rng_.between(1, 16));
        w_.end_line();
        continue;
      }
      w_.put_int(time);
      // One command in five leaves the end time empty, giving two commas in a row.
      w_.put(',');
      if (rng_.chance(0.8))
        w_.put_int(time + duration);
      int values = rng_.between(1, 6);
      for (int v = 0; v < values; ++v) {
        w_.put(',');
        w_.put(Writer::format_real(rng_.uniform(-10, 640), rng_.chance(0.5) ? 0 : 3));
      }
      w_.end_line();
      time += duration / 2;
    }
  }

  // The first point is always uninherited and uses the map's beat. Inherited points write -100
  // over a velocity, so 0.5 gives -200. Points advance by the even step times a factor from 0.5 to
  // 1.5, so the last can fall before or after end_time_. Dividing by max(1, n) keeps a zero count
  // from dividing by zero.
  void timing_points() {
    header("[TimingPoints]", "timing_points", "[");
    double time = start_time_;
    double step = (end_time_ - start_time_) / std::max(1, p_.timing_points);
    for (int i = 0; i < p_.timing_points; ++i) {
      bool uninherited = i == 0 || rng_.chance(0.12);
      std::string beat;
      if (uninherited) {
        double length = i == 0 ? beat_length_ : 60000.0 / rng_.uniform(90.0, 240.0);
        beat = Writer::format_significant(length);
      } else {
        static constexpr double velocities[] = {0.5, 0.75, 0.8, 0.9, 1.0, 1.1, 1.2, 1.5, 2.0};
        beat = Writer::format_significant(-100.0 / rng_.pick(velocities));
      }
      std::string t = p_.fractional && rng_.chance(0.3)
                          ? std::string(Writer::format_real(time, 3))
                          : std::string(Writer::format_int(std::int64_t(time)));
      // Modern maps write 8 fields, older ones 6, and maps below version 5 only time and beat.
      // values holds fields 2 to 7 in order, so with 6 fields the last two (the uninherited flag
      // and effects) are dropped.
      int fields = !p_.modern_fields ? (p_.version < 5 ? 2 : 6) : 8;
      // The first value is 3 when between(3, 7) lands on 7, one time in five, and 4 otherwise.
      std::int64_t values[6] = {
          rng_.between(3, 7) == 7 ? 3 : 4, rng_.between(1, 3),  rng_.between(0, 2),
          rng_.between(40, 100),           uninherited ? 1 : 0, rng_.chance(0.1) ? 1 : 0};
      w_.put(t);
      w_.put(',');
      w_.put(beat);
      for (int f = 2; f < fields; ++f) {
        w_.put(',');
        w_.put_int(values[f - 2]);
      }
      w_.end_line();
      w_.jsep(first_);
      w_.jput("[");
      w_.jput(t);
      w_.jput(",");
      w_.jput(beat);
      for (int f = 2; f < fields; ++f) {
        w_.jput(",");
        w_.jput(Writer::format_int(values[f - 2]));
      }
      w_.jput("]");
      ++w_.records;
      time += step * rng_.uniform(0.5, 1.5);
    }
    w_.jput("]");
    section_end();
  }

  // Combo lines use ' : ' and are numbered from 1. Each colour becomes a JSON triple and a record,
  // while SliderBorder is written in the text only.
  void colours() {
    header("[Colours]", "colours", "[");
    int combos = rng_.between(2, 8);
    for (int i = 1; i <= combos; ++i) {
      int rgb[3] = {rng_.between(0, 255), rng_.between(0, 255), rng_.between(0, 255)};
      w_.put("Combo");
      w_.put_int(i);
      w_.put(" : ");
      w_.jsep(first_);
      w_.jput("[");
      for (int c = 0; c < 3; ++c) {
        if (c) {
          w_.put(',');
          w_.jput(",");
        }
        w_.put_int(rgb[c]);
        w_.jput(Writer::format_int(rgb[c]));
      }
      w_.jput("]");
      w_.end_line();
      ++w_.records;
    }
    if (rng_.chance(0.3)) {
      w_.put("SliderBorder : 255,255,255");
      w_.end_line();
    }
    w_.jput("]");
    section_end();
  }

  // Five junk lines under an unknown header, then a blank line; nothing goes to the JSON.
  void unknown_section() {
    w_.put("[Fonts]");
    w_.end_line();
    for (int i = 0; i < 5; ++i) {
      w_.put(rng_.pick(junk_lines));
      w_.end_line();
    }
    w_.end_line();
  }

  // Coordinates: integers, or fractions in maps that have them.
  std::string coordinate(double lo, double hi) {
    // The integer branch truncates toward zero, so for an integer x drawn from x to x + 1 it gives
    // x itself. The fractional branch gives two or four decimals.
    double v = rng_.uniform(lo, hi);
    if (p_.fractional && rng_.chance(0.5))
      return std::string(Writer::format_real(v, rng_.chance(0.5) ? 2 : 4));
    return std::string(Writer::format_int(std::int64_t(v)));
  }

  // Each object advances time by a quarter beat to two beats. The first object starts a combo,
  // since combo_left is 0, and each combo then lasts 3 to 12 more objects. A combo's first object
  // gets the flag 4, plus, one time in twenty, 16 * k for k from 1 to 7. With k = 3 a circle
  // becomes type 1 | 4 | 48 = 53. The cursor walks in steps of up to 160 by 120 inside 512 by 384.
  // No section_end() follows, as this is the last section.
  void hit_objects() {
    header("[HitObjects]", "hit_objects", "[");
    double time = start_time_;
    int combo_left = 0;
    int x = rng_.between(0, 512), y = rng_.between(0, 384);
    for (int i = 0; i < p_.hit_objects; ++i) {
      static constexpr double steps[] = {0.25, 0.5, 0.5, 0.5, 1.0, 1.0, 2.0};
      time += beat_length_ * rng_.pick(steps);
      std::uint32_t new_combo = 0;
      if (combo_left-- <= 0) {
        combo_left = rng_.between(3, 12);
        new_combo = 4;
        if (rng_.chance(0.05))
          new_combo |= 16u * rng_.between(1, 7);
      }
      // The separator goes in before the object's writer opens its JSON array.
      w_.jsep(first_);
      // Key-mode objects ignore new_combo, though its draws above still happen.
      if (p_.mode == 3)
        hold_or_note(int(time));
      else if (rng_.chance(p_.spinner_share))
        spinner(int(time), new_combo);
      else if (rng_.chance(p_.slider_share))
        slider(x, y, int(time), new_combo);
      else
        circle(x, y, int(time), new_combo);
      ++w_.records;
      x = std::clamp(x + rng_.between(-160, 160), 0, 512);
      y = std::clamp(y + rng_.between(-120, 120), 0, 384);
    }
    w_.jput("]");
  }

  // The five leading fields, in the text and as the start of the object's JSON array.
  void leading_fields(std::string_view x, std::string_view y, int time, std::uint32_t type,
                      int sound) {
    // Opens the object's JSON array, which the caller closes. One object in twenty of a messy map
    // is spaced, with a leading space and ' , ' between fields; the JSON never has these.
    bool spaced = p_.messy && rng_.chance(0.05);
    const char *sep = spaced ? " , " : ",";
    if (spaced)
      w_.put(' ');
    w_.put(x);
    w_.put(sep);
    w_.put(y);
    w_.put(sep);
    w_.put_int(time);
    w_.put(sep);
    w_.put_int(type);
    w_.put(sep);
    w_.put_int(sound);
    w_.jput("[");
    w_.jput(x);
    w_.jput(",");
    w_.jput(y);
    w_.jput(",");
    w_.jput(Writer::format_int(time));
    w_.jput(",");
    w_.jput(Writer::format_int(type));
    w_.jput(",");
    w_.jput(Writer::format_int(sound));
  }
  int hit_sound() {
    // Four of the ten entries are 0.
    static constexpr int sounds[] = {0, 0, 0, 0, 2, 4, 8, 10, 12, 14};
    return rng_.pick(sounds);
  }
  // leading_comma is false only after a hold's end time, whose ':' already joins the sample to it.
  void sample_field(bool leading_comma) {
    std::string_view sample = rng_.pick(sample_fields);
    if (leading_comma)
      w_.put(',');
    w_.put(sample);
    w_.jput(",");
    w_.jstr(sample);
  }

  void circle(int x, int y, int time, std::uint32_t new_combo) {
    std::string xs = p_.fractional ? coordinate(x, x + 1) : std::string(Writer::format_int(x));
    std::string ys = p_.fractional ? coordinate(y, y + 1) : std::string(Writer::format_int(y));
    leading_fields(xs, ys, time, 1 | new_combo, hit_sound());
    if (p_.modern_fields)
      sample_field(true);
    w_.jput("]");
    w_.end_line();
  }

  void spinner(int time, std::uint32_t new_combo) {
    // Spinners sit at the centre (256, 192), always start a combo (type 8 | 4) and have no hit
    // sound. Each ends 1 to 5 s after it starts.
    int end = time + rng_.between(1000, 5000);
    leading_fields("256", "192", time, 8 | 4 | new_combo, 0);
    w_.put(',');
    w_.put_int(end);
    w_.jput(",");
    w_.jput(Writer::format_int(end));
    if (p_.modern_fields)
      sample_field(true);
    w_.jput("]");
    w_.end_line();
  }

  void hold_or_note(int time) {
    int column = rng_.between(0, p_.keys - 1);
    // Places notes at column centres across 512: with 4 keys, column 1 gives (512 + 256) / 4 =
    // 192.
    int x = (512 * column + 256) / p_.keys;
    bool hold = rng_.chance(0.5);
    leading_fields(Writer::format_int(x), "192", time, hold ? 128 : 1, hit_sound());
    // A hold is type 128 and writes end:sample, its end time joined to the sample by a colon. A
    // note is type 1 with the usual comma.
    if (hold) {
      int end = time + int(beat_length_ * rng_.between(1, 8) * 0.5);
      w_.put(',');
      w_.put_int(end);
      w_.put(':');
      w_.jput(",");
      w_.jput(Writer::format_int(end));
      sample_field(false);
    } else {
      sample_field(true);
    }
    w_.jput("]");
    w_.end_line();
  }

  // Appends |x:y to the path and [x,y] to the JSON path array. With integer coordinates the
  // fraction of x and y is dropped.
  void path_point(double x, double y) {
    std::string xs = coordinate(x, x + 1), ys = coordinate(y, y + 1);
    w_.put('|');
    w_.put(xs);
    w_.put(':');
    w_.put(ys);
    w_.jput(",[");
    w_.jput(xs);
    w_.jput(",");
    w_.jput(ys);
    w_.jput("]");
  }
  // The curve letter, with an optional degree after 'B' in maps that have curve changes.
  void curve_letter(char letter, bool first) {
    // Each letter goes into the JSON as a string in the same array as the points. A degree written
    // after B stays in the same token, so B3 in the text is "B3" in the JSON.
    char text[2] = {letter, 0};
    if (!first) {
      w_.put('|');
      w_.jput(",");
    }
    w_.put(letter);
    std::string token(text);
    if (letter == 'B' && p_.curve_changes && rng_.chance(0.2)) {
      std::string degree = Writer::format_int(rng_.between(2, 6));
      w_.put(degree);
      token += degree;
    }
    w_.jstr(token);
  }

  void slider(int x, int y, int time, std::uint32_t new_combo) {
    // The JSON path is one array holding letter tokens and point pairs in text order. C letters
    // appear only below version 5. L has one point, P two and B two to seven. Curve changes never
    // come before the first point, and a repeated point is added only to plain B paths. Edge
    // sounds and sets hold slides + 1 entries: with 2 slides, 0|0|2 and 0:0|0:0|1:2.
    std::string xs = p_.fractional ? coordinate(x, x + 1) : std::string(Writer::format_int(x));
    std::string ys = p_.fractional ? coordinate(y, y + 1) : std::string(Writer::format_int(y));
    leading_fields(xs, ys, time, 2 | new_combo, hit_sound());
    w_.put(',');
    w_.jput(",[");
    static constexpr char letters[] = {'B', 'B', 'B', 'L', 'L', 'P'};
    char letter = p_.version < 5 && rng_.chance(0.3) ? 'C' : rng_.pick(letters);
    curve_letter(letter, true);
    int points = letter == 'L' ? 1 : letter == 'P' ? 2 : rng_.between(2, 7);
    double px = x, py = y;
    for (int i = 0; i < points; ++i) {
      if (p_.curve_changes && i > 0 && rng_.chance(0.25)) {
        static constexpr char changes[] = {'B', 'L', 'P', 'C'};
        curve_letter(rng_.pick(changes), false);
      }
      px = std::clamp(px + rng_.uniform(-120, 120), 0.0, 512.0);
      py = std::clamp(py + rng_.uniform(-90, 90), 0.0, 384.0);
      path_point(px, py);
      if (letter == 'B' && !p_.curve_changes && rng_.chance(0.1))
        path_point(px, py); // a repeated point: a sharp corner
    }
    w_.jput("]");
    // Four sliders in five have one slide. The length is an integer or a 15-digit real, in equal
    // shares.
    int slides = rng_.chance(0.8) ? 1 : rng_.between(2, 4);
    std::string length = rng_.chance(0.5) ? std::string(Writer::format_int(rng_.between(20, 400)))
                                          : Writer::format_significant(rng_.uniform(20, 400));
    w_.put(',');
    w_.put_int(slides);
    w_.put(',');
    w_.put(length);
    w_.jput(",");
    w_.jput(Writer::format_int(slides));
    w_.jput(",");
    w_.jput(length);
    if (p_.modern_fields && rng_.chance(0.7)) {
      std::string sounds = "0", sets = "0:0";
      for (int i = 0; i < slides; ++i) {
        sounds += rng_.chance(0.7) ? "|0" : "|2";
        sets += rng_.chance(0.7) ? "|0:0" : "|1:2";
      }
      w_.put(',');
      w_.put(sounds);
      w_.put(',');
      w_.put(sets);
      w_.jput(",");
      w_.jstr(sounds);
      w_.jput(",");
      w_.jstr(sets);
      sample_field(true);
    } else if (p_.version < 8 && rng_.chance(0.5)) {
      // Older maps without the modern fields sometimes carry a single edge-sound field, in both
      // text and JSON.
      w_.put(",2|0");
      w_.jput(",\"2|0\"");
    }
    w_.jput("]");
    w_.end_line();
  }

  Random &rng_;
  const Profile &p_;
  Writer w_;
  double beat_length_ = 500;
  double start_time_ = 0;
  double end_time_ = 0;
  bool first_ = true;
};

// Rounds n * scale to the nearest integer but never below 1. Scale 0.1 and n = 1500 give 150,
// while scale 0.0001 gives 0 and so 1.
int scaled(double scale, int n) { return std::max(1, int(std::lround(n * scale))); }

// The counts are drawn before the kind is looked at, and marathon draws again over them. The draw
// order is part of what a seed produces, so reordering these lines changes every map.
Profile make_profile(MapKind kind, Random &rng, double scale) {
  Profile p;
  p.hit_objects = scaled(scale, rng.between(1000, 3000));
  p.timing_points = scaled(scale, rng.between(20, 400));
  p.breaks = rng.between(0, 4);
  switch (kind) {
  case MapKind::modern:
    break;
  case MapKind::storyboard:
    p.storyboard_sprites = scaled(scale, rng.between(1000, 4000));
    break;
  case MapKind::marathon:
    p.hit_objects = scaled(scale, rng.between(10000, 30000));
    p.timing_points = scaled(scale, rng.between(100, 400));
    p.breaks = rng.between(2, 12);
    break;
  case MapKind::key_mode:
    p.mode = 3;
    p.keys = rng.between(4, 7);
    p.slider_share = 0;
    p.colours = false;
    break;
  case MapKind::old_version:
    p.version = rng.between(3, 11);
    p.crlf = false;
    p.modern_fields = false;
    p.editor = p.version >= 9;
    p.colours = rng.chance(0.5);
    p.spinner_share = 0.03;
    break;
  case MapKind::curve_changes:
    p.version = 128;
    p.fractional = true;
    p.curve_changes = true;
    break;
  case MapKind::messy:
    p.messy = true;
    p.version = rng.chance(0.8) ? 14 : rng.between(3, 13);
    p.modern_fields = p.version >= 12;
    break;
  }
  return p;
}

// Uses LF line ends only, with a blank line between the version and the section header.
std::string preamble(std::string_view section) {
  std::string s = "qel file format v14\n\n";
  s += section;
  s += '\n';
  return s;
}

} // namespace

const char *map_kind_name(MapKind kind) {
  switch (kind) {
  case MapKind::modern:
    return "modern";
  case MapKind::storyboard:
    return "storyboard";
  case MapKind::marathon:
    return "marathon";
  case MapKind::key_mode:
    return "key_mode";
  case MapKind::old_version:
    return "old_version";
  case MapKind::curve_changes:
    return "curve_changes";
  case MapKind::messy:
    return "messy";
  }
  // Reached only for a value outside the listed kinds.
  return "unknown";
}

GeneratedMap generate_map(MapKind kind, std::uint64_t seed, const GenerateOptions &options) {
  // Mixing the kind into the seed keeps the kinds of one seed unrelated.
  Random rng(seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(kind) + 1);
  // The profile and the builder draw from the same generator, profile first.
  Profile profile = make_profile(kind, rng, options.scale);
  MapBuilder builder(rng, profile, options.with_json);
  GeneratedMap map = builder.build();
  map.kind = kind;
  map.seed = seed;
  // json is left empty when JSON was not asked for.
  if (!options.with_json)
    map.json.clear();
  return map;
}

std::vector<GeneratedMap> generate_corpus(std::uint64_t seed, std::uint64_t target_bytes,
                                          bool with_json) {
  // Weights per kind, in the order of all_map_kinds.
  static constexpr int weights[] = {40, 15, 10, 12, 10, 8, 5};
  // The weights sum to 100, so a draw lies in [0, 100).
  int total = 0;
  for (int w : weights)
    total += w;
  Random rng(seed);
  std::vector<GeneratedMap> maps;
  std::uint64_t bytes = 0;
  // Maps are added until the text total reaches the target, so the last map can pass it, and a
  // target of 0 gives no maps. This generator only chooses kinds; each map gets its own seed from
  // seed * 1000003 + index.
  for (std::uint64_t index = 0; bytes < target_bytes; ++index) {
    int draw = static_cast<int>(rng.below(static_cast<std::uint32_t>(total)));
    // The loop below walks the weights. A draw of 57 passes 40, leaving 17, then passes 15,
    // leaving 2, and stops at 10, choosing the third kind.
    std::size_t k = 0;
    while (draw >= weights[k])
      draw -= weights[k++];
    GenerateOptions options;
    options.with_json = with_json;
    maps.push_back(generate_map(all_map_kinds[k], seed * 1000003 + index, options));
    bytes += maps.back().text.size();
  }
  return maps;
}

// Each fill() writes one line of at least line_bytes from its head and repeated unit, then a tail
// that ends the line and opens the next section. The last tail adds a short circle after the long
// slider. Example: 1 << 20 bytes of ' tag' units after 'Tags:'.
std::string make_long_line_map(std::size_t line_bytes) {
  // One long line in each kind of reader: a key/value, an event, a timing point and a slider.
  std::string s = preamble("[Metadata]");
  auto fill = [&](std::string_view head, std::string_view unit, std::string_view tail) {
    std::size_t start = s.size();
    s += head;
    while (s.size() - start < line_bytes)
      s += unit;
    s += tail;
  };
  fill("Tags:", " tag", "\n[Events]\n");
  fill("Sprite,Foreground,Centre,\"a.png\",320,240", ",1", "\n[TimingPoints]\n");
  fill("100,500,4,2,0,100,1,0", ",0", "\n[HitObjects]\n");
  fill("100,100,1000,2,0,B", "|1:2", ",1,100\n256,192,2000,1,0\n");
  return s;
}

// line_count / 8 blank lines follow each of the eight headers. With 100,000 that is 12,500 each,
// and any remainder of the division is dropped.
std::string make_empty_lines_map(std::size_t line_count) {
  static constexpr const char *sections[] = {"[General]",    "[Editor]",    "[Metadata]",
                                             "[Difficulty]", "[Events]",    "[TimingPoints]",
                                             "[Colours]",    "[HitObjects]"};
  std::string s = "qel file format v14\n";
  for (const char *section : sections) {
    s += section;
    s += '\n';
    s.append(line_count / 8, '\n');
  }
  return s;
}

// Each line opens with '[' but has no closing bracket, and a real [HitObjects] header with one
// circle ends the file. With in_unknown_section the lines sit under [Fonts] instead.
std::string make_bracket_lines_map(std::size_t line_count, bool in_unknown_section) {
  std::string s = preamble(in_unknown_section ? "[Fonts]" : "[HitObjects]");
  for (std::size_t i = 0; i < line_count; ++i)
    s += "[not a header\n";
  s += "[HitObjects]\n256,192,1000,1,0\n";
  return s;
}

// The point count also seeds the generator, so a given size always produces the same slider, on a
// single line that grows with point_count.
std::string make_long_slider_map(std::size_t point_count) {
  std::string s = preamble("[HitObjects]");
  s += "100,100,1000,2,0,B";
  Random rng(point_count);
  for (std::size_t i = 0; i < point_count; ++i) {
    s += '|';
    s += Writer::format_int(rng.between(0, 512));
    s += ':';
    s += Writer::format_int(rng.between(0, 384));
  }
  s += ",1,100\n";
  return s;
}

} // namespace vesk::corpus
