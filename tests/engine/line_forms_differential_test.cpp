// Single lines of the sections with vector readers ([Events], [TimingPoints], [HitObjects], and
// [Colours], whose byte searches load up to the buffer's end) in many forms, each swept over its
// lengths (zeros inserted into one number, so the line crosses the 32- and 64-byte block bounds),
// its line end (none, LF, CRLF, CR), every point where the buffer can end inside it, tight host
// arrays and three format versions. Every implementation must agree with the generic one bit for
// bit, counters included; and what follows a line's end (another section's bytes) must change
// nothing about it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "support/parse_target.h"
#include "support/terminator_runs.h"
#include "vesk/engine.h"

namespace {

using vesk::test::Capacities;
using vesk::test::GuardedBuffer;
using vesk::test::ParseTarget;

// A line of a section; '@' marks where the sweep inserts zeros (a line without one is taken
// as it is).
struct LineCase {
  const char *section;
  const char *line;
};

constexpr LineCase line_cases[] = {
    // Breaks: the short reader's two times of up to 7 digits, and every form next to it.
    {"Events", "2,@100,200"},
    {"Events", "2,100,@200"},
    {"Events", "2,1234567,7654321"},
    {"Events", "2,12345678,1"},
    {"Events", "2,1,12345678"},
    {"Events", "2,1,2"},
    {"Events", "2,1,"},
    {"Events", "2,,1"},
    {"Events", "2,-100,200"},
    {"Events", "2,-0,0"},
    {"Events", "Break, 100,200"},
    {"Events", "Break ,100,200"},
    {"Events", "2,+100,200"},
    {"Events", "2,100,+200"},
    {"Events", "2,1e3,2000"},
    {"Events", "2,100.5,200.25"},
    {"Events", "2,100,200 "},
    {"Events", "2,100,200\t"},
    {"Events", "2, 100,200"},
    {"Events", "2,100 ,200"},
    {"Events", "2,300,200"},
    {"Events", "2,100,200,300"},
    {"Events", "Break,@100,2000000"},
    {"Events", "Break,9999999,99999999"},
    {"Events", "2,1000000,9999999"},
    // Storyboard lines told from their first two or three bytes.
    {"Events", "Sprite,Foreground,Centre,\"a.png\",320,240"},
    {"Events", " F,0,@100,200,1,0"},
    {"Events", "  M,0,100,200,1,2,3,4"},
    {"Events", "   S,0,100,,1"},
    {"Events", "\tF,0,100,200,1,0"},
    {"Events", "\t\tF,0,100,200,1,0"},
    {"Events", " \tF,0,1,2"},
    {"Events", "_M,0,100,200,1,2,3,4"},
    {"Events", "__M,0,1,2"},
    {"Events", "//comment@"},
    {"Events", "/x"},
    {"Events", "/"},
    {"Events", " "},
    {"Events", "  "},
    {"Events", "  /x"},
    {"Events", "  //x"},
    {"Events", "S"},
    {"Events", "0,0,\"bg.jpg\",0,0"},
    {"Events", "Video,@100,\"v.avi\""},
    {"Events", "3,100,255,255,255"},
    {"Events", "\xEF\xBB\xBF"
               "2,100,200"},
    {"Events", "\xC3\xA9,1"},
    {"Events", " \xC3\xA9"},
    {"Events", "  \xFF"},
    {"Events", "[Events"},
    {"Events", " [x]"},
    {"TimingPoints", "\xEF\xBB\xBF"
                     "100,500,4,2,1,60,1,0"},
    {"HitObjects", "\xEF\xBB\xBF"
                   "1,2,3,1,0"},
    // Colours: the byte searches of a line (comment, colon, commas) near the buffer's end.
    {"Colours", "Combo1 : 255,128,@0"},
    {"Colours", "Combo1:255,1@28,0"},
    {"Colours", "Combo@1: 1,2,3"},
    {"Colours", "Combo1:255,128,0,100"},
    {"Colours", "Combo1:255,128,0,"},
    {"Colours", "Combo1:255,128"},
    {"Colours", "Combo1:255,128,0 // note"},
    {"Colours", "Combo1:255,128,0//"},
    {"Colours", "Combo1:255,128,0/"},
    {"Colours", "Combo1:/1,2,3"},
    {"Colours", "//Combo1:1,2,3"},
    {"Colours", "SliderBody:1,2,3"},
    {"Colours", "Combo9:1,2,3"},
    {"Colours", "Combo1:256,0,0"},
    {"Colours", "Combo1:-1,0,0"},
    {"Colours", "Combo1:1.5,0,0"},
    {"Colours", "Combo1 :  1 , 2 , 3  "},
    {"Colours", "Combo1:1,2,3,4,5"},
    {"Colours", "Combo1"},
    {"Colours", ":1,2,3"},
    {"Colours", "Combo1:,,"},
    // Timing points: eight and six fields, and their neighbours.
    {"TimingPoints", "@100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,@500.25,4,2,1,60,1,0"},
    {"TimingPoints", "100,-@100,4,2,1,60,0,1"},
    {"TimingPoints", "100,-66.6666666666667,4,2,1,60,0,8"},
    {"TimingPoints", "100,333.333333333333333,4,2,1,60,1,0"},
    {"TimingPoints", "12345678,500,4,2,1,60,1,0"},
    {"TimingPoints", "123456789,500,4,2,1,60,1,0"},
    {"TimingPoints", "-100,500,4,2,1,60,1,0"},
    {"TimingPoints", "+100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,+500,4,2,1,60,1,0"},
    {"TimingPoints", "100,5e2,4,2,1,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,60,2,0"},
    {"TimingPoints", "100,500,4,2,1,60,1,1234"},
    {"TimingPoints", "100,500,4,2,1,60,1,12345"},
    {"TimingPoints", "100,500,4,4,1,60,1,0"},
    {"TimingPoints", "100,500,1234,3,1234,1234,1,0"},
    {"TimingPoints", "100,500,4,2,1,@60"},
    {"TimingPoints", "100,-50,4,2,1,60"},
    {"TimingPoints", "100,-50,4,2,1,"},
    {"TimingPoints", "100,500,4,2,1"},
    {"TimingPoints", "100,500,4,2,1,60,1"},
    {"TimingPoints", "100,500,4,2,1,60,1,0,"},
    {"TimingPoints", "100,500,4,2,1,60,1,0 "},
    {"TimingPoints", "100,500,4,2,,60,1,0"},
    {"TimingPoints", "100,500"},
    {"TimingPoints", "1,1,1,1,1,1"},
    {"TimingPoints", " 100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,500.,4,2,1,60,1,0"},
    {"TimingPoints", "100,.5,4,2,1,60,1,0"},
    {"TimingPoints", "100,1.2.3,4,2,1,60,1,0"},
    {"TimingPoints", "100,-,4,2,1,60,1,0"},
    {"TimingPoints", "100,-0,4,2,1,60,1,0"},
    {"TimingPoints", "100,-0.000,4,2,1,60,0,0"},
    {"TimingPoints", "100,-@0.5,4,2,1,60"},
    {"TimingPoints", "100,NaN,4,2,1,60,0,0"},
    {"TimingPoints", "100,99999999.9999999999,4,2,1,60,1,0"},
    {"TimingPoints", "100,0.00000000000001,4,2,1,60,1,0"},
    {"TimingPoints", "100,-12345678.123456789,4,2,1,60,1,0"},
    {"TimingPoints", "-0,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,500,0,0,0,0,0,0"},
    {"TimingPoints", "100,500,-4,2,1,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,-60,1,0"},
    // Timing points: decimals of 7 and more digits, near the exact-mantissa limit, fractional
    // and signed times.
    {"TimingPoints", "100,333.3333333,4,2,1,60,1,0"},
    {"TimingPoints", "100,0.1234567,4,2,1,60,1,0"},
    {"TimingPoints", "100,1234567.1234567,4,2,1,60,1,0"},
    {"TimingPoints", "100,9007199254740993,4,2,1,60,1,0"},
    {"TimingPoints", "100,900719925474099.3,4,2,1,60,1,0"},
    {"TimingPoints", "100,0.30000000000000004,4,2,1,60,1,0"},
    {"TimingPoints", "100,-0.0,4,2,1,60,0,0"},
    {"TimingPoints", "1.5,500,4,2,1,60,1,0"},
    {"TimingPoints", "-0.5,500,4,2,1,60,1,0"},
    {"TimingPoints", "-0,-0,4,2,1,60,0,0"},
    {"TimingPoints", "99999999,500,4,2,1,60,1,0"},
    // Timing points: every row of the tail fields' gather (sample index of 1 or 2 digits,
    // volume of 1 to 3, six or eight fields) and the tails beside them that it leaves to the
    // other reader.
    {"TimingPoints", "100,500,4,2,1,6"},
    {"TimingPoints", "100,500,4,2,1,6,1,0"},
    {"TimingPoints", "100,500,4,2,1,6,0,8"},
    {"TimingPoints", "100,500,4,2,1,6,2,9"},
    {"TimingPoints", "100,500,4,2,1,6,10,1"},
    {"TimingPoints", "100,500,4,2,1,6,01,0"},
    {"TimingPoints", "100,500,4,2,1,6,1,12"},
    {"TimingPoints", "100,500,4,2,1,6,0,0000"},
    {"TimingPoints", "100,500,4,2,1,6,11,1234"},
    {"TimingPoints", "100,500,4,2,1,60"},
    {"TimingPoints", "100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,60,0,8"},
    {"TimingPoints", "100,500,4,2,1,60,2,9"},
    {"TimingPoints", "100,500,4,2,1,60,10,1"},
    {"TimingPoints", "100,500,4,2,1,60,01,0"},
    {"TimingPoints", "100,500,4,2,1,60,1,12"},
    {"TimingPoints", "100,500,4,2,1,60,0,0000"},
    {"TimingPoints", "100,500,4,2,1,60,11,1234"},
    {"TimingPoints", "100,500,4,2,1,100"},
    {"TimingPoints", "100,500,4,2,1,100,1,0"},
    {"TimingPoints", "100,500,4,2,1,100,0,8"},
    {"TimingPoints", "100,500,4,2,1,100,2,9"},
    {"TimingPoints", "100,500,4,2,1,100,10,1"},
    {"TimingPoints", "100,500,4,2,1,100,01,0"},
    {"TimingPoints", "100,500,4,2,1,100,1,12"},
    {"TimingPoints", "100,500,4,2,1,100,0,0000"},
    {"TimingPoints", "100,500,4,2,1,100,11,1234"},
    {"TimingPoints", "100,500,4,2,12,6"},
    {"TimingPoints", "100,500,4,2,12,6,1,0"},
    {"TimingPoints", "100,500,4,2,12,6,0,8"},
    {"TimingPoints", "100,500,4,2,12,6,2,9"},
    {"TimingPoints", "100,500,4,2,12,6,10,1"},
    {"TimingPoints", "100,500,4,2,12,6,01,0"},
    {"TimingPoints", "100,500,4,2,12,6,1,12"},
    {"TimingPoints", "100,500,4,2,12,6,0,0000"},
    {"TimingPoints", "100,500,4,2,12,6,11,1234"},
    {"TimingPoints", "100,500,4,2,12,60"},
    {"TimingPoints", "100,500,4,2,12,60,1,0"},
    {"TimingPoints", "100,500,4,2,12,60,0,8"},
    {"TimingPoints", "100,500,4,2,12,60,2,9"},
    {"TimingPoints", "100,500,4,2,12,60,10,1"},
    {"TimingPoints", "100,500,4,2,12,60,01,0"},
    {"TimingPoints", "100,500,4,2,12,60,1,12"},
    {"TimingPoints", "100,500,4,2,12,60,0,0000"},
    {"TimingPoints", "100,500,4,2,12,60,11,1234"},
    {"TimingPoints", "100,500,4,2,12,100"},
    {"TimingPoints", "100,500,4,2,12,100,1,0"},
    {"TimingPoints", "100,500,4,2,12,100,0,8"},
    {"TimingPoints", "100,500,4,2,12,100,2,9"},
    {"TimingPoints", "100,500,4,2,12,100,10,1"},
    {"TimingPoints", "100,500,4,2,12,100,01,0"},
    {"TimingPoints", "100,500,4,2,12,100,1,12"},
    {"TimingPoints", "100,500,4,2,12,100,0,0000"},
    {"TimingPoints", "100,500,4,2,12,100,11,1234"},
    {"TimingPoints", "100,500,4,2,123,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,1000,1,0"},
    {"TimingPoints", "100,500,44,2,1,60,1,0"},
    {"TimingPoints", "100,500,4,22,1,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,60,1,"},
    {"TimingPoints", "100,500,4,2,1,60,,1"},
    {"TimingPoints", "100,500,4,2,1,60,1,0,0"},
    {"TimingPoints", "100,500,4,2,1,60,a,0"},
    {"TimingPoints", "100,500,4,2,1,60,1,a"},
    {"TimingPoints", "100,500,4,2,1,60,1,-1"},
    {"TimingPoints", "100,500,4,2,1,60,-1,0"},
    {"TimingPoints", "100,500,4,9,1,60,1,0"},
    {"TimingPoints", "100,500,4,3,99,999,1,9"},
    // Event types of one byte (taken from a table) and the types beside them.
    {"Events", "3,1,2"},
    {"Events", "4,1"},
    {"Events", "B,1"},
    {"Events", "V,1"},
    {"Events", "0,"},
    {"Events", "1,"},
    {"Events", "2,"},
    {"Events", "9,1"},
    {"Events", "\x7F,1"},
    {"Events", "\xFF,1"},
    {"Events", "0"},
    {"Events", "2"},
    {"Events", "01,1"},
    {"Events", "20,1,2"},
    {"Events", "Video,1"},
    {"Events", "Break,1,2"},
    {"Events", "0 ,0,\"bg.jpg\""},
    {"Events", "2 ,100,200"},
    // Hit objects: the fast path's shapes and the circle's sample from the masks.
    {"HitObjects", "256,192,@1000,1,0"},
    {"HitObjects", "256,192,@1000,5,2,0:0:0:0:"},
    {"HitObjects", "256,192,1000,1,0,1:2:3:4:"},
    {"HitObjects", "256,192,1000,1,0,@1:2:3:40:hit.wav"},
    {"HitObjects", "1,2,3,1,0,123456789:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,1234567890:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,999999999:999999999:0:0:"},
    {"HitObjects", "1,2,3,1,0,4:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:,x"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:a,b"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:a.wav@,b"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0"},
    {"HitObjects", "1,2,3,1,0,0:0:0:"},
    {"HitObjects", "1,2,3,1,0,0:0::0:"},
    {"HitObjects", "1,2,3,1,0,-1:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0: "},
    {"HitObjects", "1,2,3,1,0,"},
    {"HitObjects", "1,2,3,1,0,,"},
    {"HitObjects", "1,2,1234567890,1,0"},
    {"HitObjects", "1,2,2147483647,1,0"},
    {"HitObjects", "1,2,2147483648,1,0"},
    {"HitObjects", "1,2,12345678901,1,0"},
    {"HitObjects", "1234,2,3,1,0"},
    {"HitObjects", "1,2,3,1234,0"},
    {"HitObjects", "1,2,3,@5,0"},
    {"HitObjects", "1,2,3,1,@2"},
    {"HitObjects", "1,2,3,@12,@2,1:0:0:0:"},
    {"HitObjects", "1,2,3,9999999,0"},
    {"HitObjects", "1,2,3,12345678,0"},
    {"HitObjects", "1,2,3,4294967295,4294967295"},
    {"HitObjects", "1,2,3,4294967296,0"},
    {"HitObjects", "1,2,3,1,-1"},
    {"HitObjects", "1,2,3,+1,0"},
    {"HitObjects", "1,2,3, 1,0"},
    {"HitObjects", "1,2,3,1 ,0"},
    {"HitObjects", "1,2,3,1,0 ,0:0:0:0:"},
    {"HitObjects", "1,2,@99999999,8,0,@100"},
    {"HitObjects", "1,2,3,128,0,@4:0:0:0:0:"},
    {"HitObjects", "1,2,3,1,0,1:2:3:4"},
    {"HitObjects", "1,2,3,1,123"},
    {"HitObjects", "-1,2,3,1,0"},
    {"HitObjects", "+1,2,3,1,0"},
    {"HitObjects", "1,2,3,1,0\t"},
    {"HitObjects", "1.5,2.5,3,1,0"},
    {"HitObjects", "1,2,3,1,0:0"},
    {"HitObjects", "256,192,1000,12,2000"},
    {"HitObjects", "256,192,1000,12,0,@2000,0:0:0:0:"},
    {"HitObjects", "256,192,1000,128,0,2000:0:0:0:0:"},
    // Lines the fast path declines whose leading fields the masks still show: coordinates with
    // a fraction, and every form beside them that the plain readers must decide.
    {"HitObjects", "@1.5,2,3,1,0"},
    {"HitObjects", "1.@5,2.25,3,1,0"},
    {"HitObjects", "1,2.@5,3,1,0,0:0:0:0:"},
    {"HitObjects", "279.9929,162,@2169,5,0,1:0:0:0:"},
    {"HitObjects", "512.4146,368.8153,5609,2,8,B|512.3457:314.0129|P|1:2,1,100"},
    {"HitObjects", "123.4567,1234.567,3,1,0"},
    {"HitObjects", "1.5,2.5,3,1,0,0:0:0:0:a.wav"},
    {"HitObjects", "1.5,2,3,2,0,L|1.5:2.5,1,100.5"},
    {"HitObjects", "1.5,2,3,1,0.5,0:0:0:0:"},
    {"HitObjects", "1234567.1,2,3,1,0"},
    {"HitObjects", "1.2345678,2,3,1,0"},
    {"HitObjects", "12345678,2.5,3,1,0"},
    {"HitObjects", "5.,2,3,1,0"},
    {"HitObjects", ".5,2,3,1,0"},
    {"HitObjects", "1,.,3,1,0"},
    {"HitObjects", "1,2.,3,1,0"},
    {"HitObjects", "1.2.3,2,3,1,0"},
    {"HitObjects", ",2.5,3,1,0"},
    {"HitObjects", "1.5,,3,1,0"},
    {"HitObjects", "131072.5,1.5,3,1,0"},
    {"HitObjects", "131072,1.5,3,1,0"},
    {"HitObjects", "0.1,0.2,@12345678,1,0"},
    {"HitObjects", "0.5,1,,1,0"},
    {"HitObjects", "0.5,1,3.5,1,0"},
    {"HitObjects", "0.5,1,-3,1,0"},
    {"HitObjects", "0.5,1,3,@1234567,0"},
    {"HitObjects", "0.5,1,3,1,@1234567,0:0:0:0:"},
    {"HitObjects", "0.5,1,3,1,0.5"},
    {"HitObjects", "0.5,1,3,1,"},
    {"HitObjects", "0.5,1,3,1"},
    {"HitObjects", "0.5,1,3,,0"},
    {"HitObjects", "0.5,1,3,1,0,"},
    {"HitObjects", "0.5,1,3,1,0:0:0:0:"},
    {"HitObjects", "0.5 ,1,3,1,0"},
    {"HitObjects", "0.5,1 ,3,1,0"},
    {"HitObjects", "-0.5,1,3,1,0"},
    {"HitObjects", "0.5,-1.5,3,1,0"},
    {"HitObjects", "0.5,1,3,12,0,@2000,0:0:0:0:"},
    {"HitObjects", "0.5,1,3,128,0,2000:0:0:0:0:"},
    {"HitObjects", "0.5,1,3,0,0"},
    {"HitObjects", "0.333,0.6667,4294967295,1,0"},
    {"HitObjects", "0.5,1,3,1,0\t"},
    // Long runs of leading zeros (digit counts past every short reader's) and stray signs and
    // points.
    {"HitObjects", "1,2,00000000001,1,0"},
    {"HitObjects", "1,2,0000000000,1,0"},
    {"HitObjects", "001,002,0000000003,001,00"},
    {"HitObjects", "1,2,3,0000001,0000002"},
    {"HitObjects", "0000000000000000000001,2,3,1,0"},
    {"HitObjects", "1,2,3.0,1,0"},
    {"HitObjects", "1,2,3,1.0,0"},
    {"HitObjects", "1,2,3,1,0."},
    {"HitObjects", "1-,2,3,1,0"},
    {"HitObjects", "1,2,3,1,0,0:0:0:0:-"},
    {"HitObjects", "1,2,3,8,0,00000000000000000002000"},
    {"HitObjects", "1,2,3,128,0,00000000000000000002000:0:0:0:0:"},
    {"HitObjects", "100,100,1000,2,0,L|0000000000000000000001:1,1,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,0000000002,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,0000000000000000000100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,000000000000000000.5"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100.0000000000000000000"},
    {"TimingPoints", "0000000000000000000100,500,4,2,1,60,1,0"},
    {"TimingPoints", "100,0000000000000000000500,4,2,1,60,1,0"},
    {"TimingPoints", "100,500.0000000000000000000,4,2,1,60,1,0"},
    {"TimingPoints", "100,500,00000000004,2,1,60,1,0"},
    {"TimingPoints", "100,500,4,2,1,00000000060,1,0"},
    {"TimingPoints", "100,-.5,4,2,1,60,0,0"},
    {"TimingPoints", "100,5-,4,2,1,60,1,0"},
    {"TimingPoints", "100.,500,4,2,1,60,1,0"},
    {"Events", "2,0000000000100,0000000000200"},
    {"Events", "2,100.,200"},
    {"Events", "2,-.5,200"},
    // Spinners and hold notes: the end time in its forms, the sample after it, the kind bits.
    {"HitObjects", "1,2,3,8,0,@2000"},
    {"HitObjects", "1,2,3,8,0,2000,@0:0:0:0:"},
    {"HitObjects", "1,2,3000,8,0,1000"},
    {"HitObjects", "1,2,3,8,0,-5"},
    {"HitObjects", "1,2,3,8,0,-0"},
    {"HitObjects", "1,2,3,8,0,2000.5"},
    {"HitObjects", "1,2,3,8,0,2000.5,0:0:0:0:"},
    {"HitObjects", "1,2,3,8,0,1e3"},
    {"HitObjects", "1,2,3,8,0,99999999"},
    {"HitObjects", "1,2,3,8,0,123456789"},
    {"HitObjects", "1,2,3,8,0,"},
    {"HitObjects", "1,2,3,8,0"},
    {"HitObjects", "1,2,3,8,0,2000,"},
    {"HitObjects", "1,2,3,8,0,2000 "},
    {"HitObjects", "1,2,3,8,0,2000:0:0:0:0:"},
    {"HitObjects", "1,2,3,8,0,2000,0:0:0:0:x,y"},
    {"HitObjects", "1,2,3,28,0,2000"},
    {"HitObjects", "1,2,3,136,0,2000"},
    {"HitObjects", "1,2,3,129,0,2000:0:0:0:0:"},
    {"HitObjects", "1,2,3,0,0"},
    {"HitObjects", "1,2,3,0,0,500"},
    {"HitObjects", "1,2,3,128,0,@2000:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,2000"},
    {"HitObjects", "1,2,3,128,0,2000:"},
    {"HitObjects", "1,2,3,128,0,2000:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,2000,0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,,"},
    {"HitObjects", "1,2,3,128,0,:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,500.5:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,-500:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,-0:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,12345678:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,123456789:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,1.5e3:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,.5:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,5.:0:0:0:0:"},
    {"HitObjects", "1,2,3,128,0,2000:0:0:0:0:a.wav"},
    {"HitObjects", "1,2,3,128,0,2000:0:0:0:0:,x"},
    {"HitObjects", "1.5,2,3,128,0,2000:0:0:0:0:"},
    {"HitObjects", "0.5,1,3,8,0,2000"},
    // Sliders: point runs, the tail from the masks, and the general forms beside them.
    {"HitObjects", "100,100,1000,2,0,B|200:200|300:100|400:200,1,@140"},
    {"HitObjects", "100,100,1000,2,0,L|1:2|12:34|123:456|1234:5678|9999:0,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:11,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:11"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:11|"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11:"},
    {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10|11"},
    {"HitObjects", "100,100,1000,2,0,B|12345:1|2:2,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|-9:10|11.5:12|13:14|15:16|17:18,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8||11:12|13:14,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|:9|11:12,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|9:|11:12,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|9:1x|11:12,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|3:4|5:6|7:8|9:10|B|11:12|P|13:14|15:16,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1:2|+3:4|5:6|7:8|0009:0010,1,100"},
    {"HitObjects", "100,100,1000,2,0,P|1:2|3:4,1,100,2|0|2,0:0|1:2|3:0,1:2:0:0:"},
    {"HitObjects", "100,100,1000,2,0,B|-0:-0|-0.5:0.5|1.:2|.5:3|0.99999999:1,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|131072:-131072|131072.5:1|131073:2,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1234567:1|1:12345678|0.1234567:1.0000001,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1 :2|3: 4|5:6 |7\t:8,1,100"},
    {"HitObjects", "100,100,1000,2,0,B|1e2:3|4:5E1,1,100"},
    {"HitObjects", "-0,-0.5,1000,1,0"},
    {"HitObjects", "-0.5,131072.5,1000,2,0,L|1:2,1,100"},
    {"HitObjects", "100,100,1000,2,0,L|@1:2,2,100,2|0,0:0|1:2,1:2:0:0:a.wav"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,1234567,100.5"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,12345678,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,0,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,-1,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,+2,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,12345678"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,123456789"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,-100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,-0"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,0.0000001"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,99999999"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,1e2"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100 "},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,,,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,,,,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,0:0|1:2,0:0:0:0:,extra"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,x:y|1:2,0:0:0:0:"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,0:0|1:2,0:0:0:"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,0:0|1:2"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100,2|0,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2 ,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2,100"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,2"},
    {"HitObjects", "100,100,1000,2,0,L|1:2,"},
    {"HitObjects", "100,100,1000,2,0,L|1:2"},
    {"HitObjects", "100,100,1000,2,0,L"},
    {"HitObjects", "100,100,1000,2,0,"},
};

constexpr int format_versions[] = {14, 128, 3};
constexpr std::size_t max_zeros = 64; // every swept line crosses 32 and 64 bytes

std::string with_zeros(std::string_view line, std::size_t zeros) {
  std::string out(line);
  const std::size_t at = out.find('@');
  if (at != std::string::npos)
    out.replace(at, 1, std::string(zeros, '0'));
  return out;
}

std::string head(int version, const char *section) {
  return "qel file format v" + std::to_string(version) + "\n[" + section + "]\n";
}

// Room for any line here, then arrays too small for it: every count from 0 to 2 everywhere,
// and slider points and segments one short after another.
std::vector<Capacities> capacity_sets(bool slider) {
  std::vector<Capacities> sets{{4, 4, 4, 4, 4, 64, 64, 4}};
  for (std::uint64_t n = 0; n <= 2; ++n)
    sets.push_back({n, n, n, n, n, n, n, n});
  if (slider) {
    for (std::uint64_t n = 0; n <= 13; ++n)
      sets.push_back({4, 4, 4, 4, 4, 64, n, 4});
    for (std::uint64_t n = 0; n <= 5; ++n)
      sets.push_back({4, 4, 4, 4, 4, n, 64, 4});
  }
  return sets;
}

std::string parse_with(const vesk::Implementation &impl, const GuardedBuffer &input,
                       ParseTarget &target) {
  impl.parse_beatmap(input.data(), input.size(), &target.record, VESK_SECTION_ALL);
  return target.check_host_contract();
}

// Empty when every implementation agrees with the generic one on input.
std::string disagreement(const GuardedBuffer &input, const Capacities &caps,
                         const BeatmapRecord &preset = vesk::test::typical_preset()) {
  ParseTarget expected(caps, preset);
  if (std::string broken = parse_with(vesk::generic_implementation(), input, expected);
      !broken.empty())
    return "generic: " + broken;
  for (const vesk::Implementation *each : vesk::available_implementations()) {
    if (each == &vesk::generic_implementation())
      continue;
    ParseTarget tested(caps, preset);
    if (std::string broken = parse_with(*each, input, tested); !broken.empty())
      return std::string(each->name) + ": " + broken;
    if (std::string diff = vesk::test::compare_parses(tested, input.data(), expected, input.data());
        !diff.empty())
      return std::string(each->name) + ": " + diff;
    if (std::string diff = vesk::test::compare_element_bytes(tested, expected); !diff.empty())
      return std::string(each->name) + ": " + diff;
  }
  return {};
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

bool is_slider(const LineCase &c) {
  return std::string_view(c.line).find('|') != std::string::npos;
}

std::vector<std::string> swept_lines(const LineCase &c) {
  std::vector<std::string> lines;
  const bool sweeps = std::string_view(c.line).find('@') != std::string::npos;
  for (std::size_t zeros = 0; zeros <= (sweeps ? max_zeros : 0); ++zeros)
    lines.push_back(with_zeros(c.line, zeros));
  return lines;
}

TEST(LineForms, EveryImplementationAgreesAtEveryLengthAndLineEnd) {
  for (const LineCase &c : line_cases) {
    const std::vector<Capacities> sets = capacity_sets(is_slider(c));
    for (int version : format_versions) {
      for (const std::string &line : swept_lines(c)) {
        // The last: a comment line of 100 bytes after it, so that a reader that classifies 64
        // bytes from a line's start at once (while they and its overreads lie inside the
        // buffer) reads it there.
        for (const char *line_end : {"", "\n", "\r\n", "\r",
                                     "\n// a comment line of a hundred bytes after the line read "
                                     "above, so that windows reach past it.......\n"}) {
          const std::string text = head(version, c.section) + line + line_end;
          const GuardedBuffer input(text);
          for (std::size_t i = 0; i < sets.size(); ++i)
            EXPECT_EQ(disagreement(input, sets[i]), "")
                << escaped(text) << " (capacity set " << i << ")";
        }
      }
    }
  }
}

TEST(LineForms, EveryImplementationAgreesWhereTheBufferEndsInsideALine) {
  for (const LineCase &c : line_cases) {
    for (int version : format_versions) {
      const std::vector<std::string> lines = swept_lines(c);
      for (const std::string &line : {lines.front(), lines.back()}) {
        const std::string text = head(version, c.section) + line;
        for (std::size_t size = head(version, c.section).size(); size < text.size(); ++size)
          EXPECT_EQ(disagreement(GuardedBuffer(text.substr(0, size)), capacity_sets(false).front()),
                    "")
              << escaped(text.substr(0, size));
      }
    }
  }
}

// Runs of the table's lines, drawn at random within a section, with mixed line ends, a header
// now and then and the buffer cut at a random point: lines then start anywhere in a 64-byte window,
// and the walks that carry a line across windows meet every form.
TEST(LineForms, EveryImplementationAgreesOnRunsOfLines) {
  std::mt19937 random(20261214);
  const char *line_ends[] = {"\n", "\r\n", "\r", "\n\n", " \n", "\t\r\n"};
  // Headers now and then, so that a run passes from one section's reader to another's.
  const char *headers[] = {"[Events]",  "[TimingPoints]", "[HitObjects]", "[Zz]",
                           "[Events] ", " [HitObjects]",  "[TimingPoints"};
  for (const char *section : {"Events", "TimingPoints", "HitObjects", "Colours"}) {
    std::vector<const LineCase *> pool;
    for (const LineCase &c : line_cases)
      if (std::string_view(c.section) == section)
        pool.push_back(&c);
    for (int round = 0; round < 600; ++round) {
      std::string text = head(format_versions[round % 3], section);
      const int lines = 1 + static_cast<int>(random() % 16);
      for (int i = 0; i < lines; ++i) {
        if (i != 0)
          text += line_ends[random() % std::size(line_ends)];
        if (random() % 8 == 0)
          text += std::string(headers[random() % std::size(headers)]) + line_ends[0];
        text += with_zeros(pool[random() % pool.size()]->line, random() % (max_zeros + 1));
      }
      if (random() % 2 != 0)
        text += line_ends[random() % std::size(line_ends)];
      if (random() % 4 == 0)
        text.resize(text.size() - random() % 24 % text.size());
      const GuardedBuffer input(text);
      // Every fourth run under another mode preset.
      BeatmapRecord preset = vesk::test::typical_preset();
      if (round % 4 == 3)
        preset.mode = 3;
      for (const Capacities &caps :
           {capacity_sets(false)[0], capacity_sets(false)[2], Capacities{8, 8, 8, 8, 8, 6, 9, 8}})
        EXPECT_EQ(disagreement(input, caps, preset), "") << escaped(text);
      if (HasFailure())
        return;
    }
  }
}

// A line of each list section, of every length from under one 32-byte block to past two, then
// a run of one to three CR and LF bytes in every order (empty lines, which the section loop may
// skip from the mask of the block that holds the line's end), then a header or a line, the
// buffer cut at every byte from the run on: every implementation agrees with the generic one.
TEST(LineForms, RunsOfEmptyLinesAfterLinesOfEveryLength) {
  const LineCase longest[] = {
      {"Events", "2,100,200,0000000000000000000000000000000000000000000000000000000000000"},
      {"Events", "Sprite,Foreground,Centre,\"a-long-name-for-a-sprite-file-0000000000.png\",1,2"},
      {"Events", "0,0,\"a-long-name-for-a-background-file-0000000000000000000000.png\",0,0"},
      {"TimingPoints", "100,333.333333333333,4,2,1,60,1,0,0000000000000000000000000000000000"},
      {"HitObjects", "100,100,1000,2,0,B|1:1|2:2|3:3|4:4|5:5|6:6|7:7|8:8|9:9|10:10,1,100"},
  };
  const std::vector<std::string> runs = vesk::test::terminator_runs(3);
  const Capacities caps = capacity_sets(false).front();
  for (const LineCase &c : longest) {
    const std::string line(c.line);
    for (std::size_t length = 1; length <= line.size(); ++length) {
      for (const std::string &run : runs) {
        for (const char *next : {"[Zz]\n1,2,3,1,0", "2,5,6\r\n", "7,8,9,1,0"}) {
          const std::string text = head(14, c.section) + line.substr(0, length) + run + next;
          const std::size_t from = text.size() - std::strlen(next) - run.size();
          for (std::size_t cut = from; cut <= from + run.size() + 2; ++cut)
            EXPECT_EQ(disagreement(GuardedBuffer(text.substr(0, cut)), caps), "")
                << escaped(text.substr(0, cut));
          EXPECT_EQ(disagreement(GuardedBuffer(text), caps), "") << escaped(text);
          if (HasFailure())
            return;
        }
      }
    }
  }
}

// The i-th item of a path of the given kind: plain (x and y of 1 to 4 digits, their lengths
// cycling so that the items end at every byte of a window), fractional, or signed.
std::string path_item(int kind, int i) {
  const auto x_digits = static_cast<std::size_t>(1 + (i * 5 + kind) % 4);
  const auto y_digits = static_cast<std::size_t>(1 + (i * 7 / 3) % 4);
  std::string x = std::string("9876").substr(0, x_digits),
              y = std::string("1234").substr(0, y_digits);
  if (kind == 1)
    x += ".5", y = "0." + y;
  if (kind == 2 && i % 3 == 1)
    x = "-" + x + ".25";
  return "|" + x + ":" + y;
}

// Paths of 5 to 27 items (one to three 64-byte windows) with one odd item put before each item
// in turn and after the last, each line ended by the buffer or by CR LF, with room for every
// point or only for those before the odd item: every implementation stores, refuses and rolls
// back as the generic one does.
TEST(LineForms, SliderPathsWithAnOddItemAtEveryPlace) {
  const char *odd_items[] = {"|12345:1",
                             "|1:12345",
                             "|1.5:2",
                             "|-1:2",
                             "|1:-0",
                             "|-0.5:-0.9",
                             "| 1:2",
                             "|1 :2",
                             "|1:2 ",
                             "|:2",
                             "|1:",
                             "||",
                             "|1:2:3",
                             "|B|1:2",
                             "|L|3:4",
                             "|B2|1:2",
                             "|x:1",
                             "|1e2:3",
                             "|+1:2",
                             "|1.:2",
                             "|.5:2",
                             "|1..5:2",
                             "|",
                             "|0.0000001:1",
                             "|99999999:1",
                             "|131072.5:1",
                             "|1234567.8:1",
                             "|1,2",
                             "|0:0",
                             "|0000:0000",
                             "|-.5:-.5",
                             "|1-:2",
                             "|-:2",
                             "|--1:2",
                             "|B12345678|1:2",
                             "|B123456789|1:2",
                             "|B0|1:2",
                             "|B00000001|1.5:2",
                             "|B4294967297|1:2",
                             "|P|",
                             "|C|1.5:2.5",
                             "|BB|1:2"};
  const char *tails[] = {",1,100", ",2,140.5,2|0|2,0:0|1:2|3:0,1:2:0:0:", ",9001,1", ""};
  for (const auto &[kind, first] : {std::pair{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}}) {
    for (int items : {5, 14, 27}) {
      for (int odd_at = 0; odd_at <= items; ++odd_at) {
        for (const char *odd : odd_items) {
          std::string path = "B";
          for (int i = 0; i < items; ++i) {
            if (i == odd_at)
              path += odd;
            path += path_item(kind, first + i);
          }
          if (odd_at == items)
            path += odd;
          for (const char *tail : tails) {
            const std::string line = "100,100,1000,2,0," + path + tail;
            const char *line_end = odd_at % 2 == 0 ? "" : "\r\n";
            for (int version : {14, 128}) {
              const GuardedBuffer input(head(version, "HitObjects") + line + line_end);
              const auto before_odd = static_cast<std::uint64_t>(odd_at);
              for (const Capacities &caps : {Capacities{4, 4, 4, 4, 4, 64, 64, 4},
                                             Capacities{4, 4, 4, 4, 4, 1, before_odd, 4}})
                EXPECT_EQ(disagreement(input, caps), "") << escaped(input.view());
            }
          }
          if (HasFailure())
            return;
        }
      }
    }
  }
}

// A slider of 1 to 40 items after one that holds three points, with room in the points array
// for none of its points, for each count in between and for all of them: the line is stored or
// rejected, and the points and segments rolled back, as the generic engine does. Its items are
// plain, fractional, signed, plain but for the last three (which the readers of fractional
// items take after the plain ones of earlier windows), or plain of one digit each (sixteen to a
// window).
TEST(LineForms, SliderPathsWithEveryRoomLeft) {
  for (int version : {14, 128}) {
    for (int kind = 0; kind <= 4; ++kind) {
      for (int items = 1; items <= 40; ++items) {
        std::string path = "B";
        for (int i = 0; i < items; ++i)
          path += kind == 4   ? "|" + std::to_string(i % 10) + ":" + std::to_string(i * 7 % 10)
                  : kind == 3 ? path_item(i + 3 < items ? 0 : 1, i)
                              : path_item(kind, i);
        const std::string text = head(version, "HitObjects") +
                                 "100,100,1000,2,0,L|1:1|2:2|3:3,1,100\n100,100,1000,2,0," + path +
                                 ",2,100\n1,2,3,1,0\n100,100,1000,2,0,L|4:4,1,100";
        const GuardedBuffer input(text);
        // Every room up to a window's points (16) and a group (4) more than the path needs,
        // then room to spare: the readers that go on from a later window need room for a
        // window's points at each step, and one that stores whole groups of four writes past the
        // path's last point.
        for (std::uint64_t room = 0; room <= static_cast<std::uint64_t>(items) + 64;
             room += room <= static_cast<std::uint64_t>(items) + 20 ? 1 : 43)
          EXPECT_EQ(disagreement(input, Capacities{4, 4, 4, 4, 4, 4, 3 + room, 4}), "")
              << escaped(text) << " (room " << room << ")";
        if (HasFailure())
          return;
      }
    }
  }
}

// Fractional paths that the readers of fractional items take, their first six items grown
// digit by digit (up to four before and after each point), so that every later item, curve
// change (its letter, its degree, the '|' of the point it shares) and the path's ',' meets the
// end of a 64-byte window at each of its bytes; before version 128 and after; with room for
// every point and segment, or one short; the line ended by its tail, or by the buffer right
// after a '|' or a curve letter.
TEST(LineForms, FractionalPathsCutByTheWindowAtEveryByte) {
  // '|' x ':' y with extra (0 to 12) more digits than '|1.5:2.5', spread over the four parts.
  auto item = [](std::size_t extra) {
    std::string parts[4] = {"1", "5", "2", "5"};
    for (std::size_t i = 0; i < extra; ++i)
      parts[i % 4] += static_cast<char>('1' + i % 9);
    return "|" + parts[0] + "." + parts[1] + ":" + parts[2] + "." + parts[3];
  };
  // Items only, and items with curve changes (letters that are none before version 128).
  const std::string rests[] = {
      "|12.5:3.25|4.5:5|6.75:7|8.5:9.5|1:2|10.5:11|1.5:2.5|3:4|0.5:0.25|1.5:2|7.5:8.5",
      "|12.5:3.25|B|4.5:5|6.75:7|B23|8.5:9.5|L|1:2|10.5:11|P|1.5:2.5|3:4|C|0.5:0.25|B8|1.5:2"
      "|7.5:8.5"};
  const std::string ends[] = {",2,100,0|0|0,0:0|0:0|0:0,0:0", ",1,57.15", "|", "|B", "|B2"};
  // Plain items before them (none, a few, or more than a window holds) are read first by the
  // reader of plain items, which leaves the fractional ones to the other from a later window.
  const std::string plain_prefixes[] = {"", "|1:2|3:4|5:6|7:8|9:10",
                                        "|1:2|3:4|5:6|7:8|9:10|1:2|3:4|5:6|7:8|9:10|1:2|3:4|5:6|7:8"
                                        "|9:10|1:2|3:4"};
  for (int version : {14, 128}) {
    for (const std::string &rest : rests) {
      for (std::size_t shift = 0; shift < 64 * std::size(plain_prefixes); ++shift) {
        std::string path = "B" + plain_prefixes[shift / 64];
        for (std::size_t i = 0; i < 6; ++i)
          path += item(shift % 64 / 6 + (i < shift % 64 % 6));
        path += rest;
        for (const std::string &end : ends) {
          const GuardedBuffer input(head(version, "HitObjects") + "100,100,1000,2,0," + path + end);
          // The generic engine's counts with room to spare, then one point and one segment
          // short, and room for the points and a window's worth more but one.
          ParseTarget probe(capacity_sets(false).front(), vesk::test::typical_preset());
          parse_with(vesk::generic_implementation(), input, probe);
          const std::uint64_t points = probe.record.slider_points.count;
          const std::uint64_t segments = probe.record.slider_segments.count;
          for (const Capacities &caps :
               {capacity_sets(false).front(),
                Capacities{4, 4, 4, 4, 4, 64, points - (points != 0), 4},
                Capacities{4, 4, 4, 4, 4, 64, points + 15, 4},
                Capacities{4, 4, 4, 4, 4, segments - (segments != 0), 64, 4}})
            EXPECT_EQ(disagreement(input, caps), "") << escaped(input.view());
        }
        if (HasFailure())
          return;
      }
    }
  }
}

// A linear path of bars items "|1:1" and a last item of digits digits in y: for bars 0 to 21 and
// digits 1 to 4, paths of 4 to 91 bytes, so that what follows the path starts at every offset of
// a 64-byte window.
std::string swept_path(std::size_t bars, std::size_t digits) {
  std::string path = "L";
  for (std::size_t i = 0; i < bars; ++i)
    path += "|1:1";
  return path + "|1:" + std::string(digits, '7');
}

// Slider tails of every numeric form beside the usual ones (lengths of up to 17 bytes with and
// without a point, slides of up to 8 digits, long sample fields) after plain paths of every
// length from 4 to 91 bytes, so that each tail starts, ends and is cut by the buffer at every
// offset of a 64-byte window.
TEST(LineForms, SliderTailsAtEveryWindowOffset) {
  const char *tails[] = {
      "1,5.", "1,.5", "1,.", "1,..5", "1,1.5.", "1,-0.5", "1,-.5", "1,-0", "2,057.50", "1,131072",
      "1,131072.0", "1,131072.000000001", "1,131073", "1,0.000000000000001", "1,.000000000000001",
      "1,9.999999999999999", "1,99.99999999999999", "1,123456789012345.", "1,1234567890123456",
      "1,00000000000000000000001", "1,0.30000000000000004",
      // Bare lengths of 9 to 17 digits (leading zeros) and lengths at the bound with many
      // digits, on either side of one conversion's reach.
      "1,000000100", "1,000000000100", "1,0000000000000100", "1,00000000000000100",
      "1,000000000131072", "1,0000000000131072", "1,0000000000131073", "1,00000000000131072",
      "1,0131072.0000000", "1,131072.000000001", "1,131071.999999999",
      "1,131072.00000001,0|0,0:0|0:0,0:0:", "1,0.000000000000011,0|0,0:0|0:0,0:0:",
      "1,1.00000000000000", "1,100000000000000.", "1,1e-3", "1,100\t", "1, 100", "0007,100",
      "9000,1", "9001,1", "1234567,1", "12345678,1", "0,0", "1,100,", "1,100,,", "1,100,,,",
      "1,100,0,0:0,0:0:0:0:", "1,100.,0|0,0:0|0:0,0:0:",
      "2,100,0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0,0:0",
      "2,100,0|0,0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|1:2,1:2:0:0:",
      "2,100,0|0,0:0|0:0,1:2:0:0:a-long-name-for-a-sample-file-that-crosses.wav",
      "2,100,0|0,0:0|0:0,1:2", "2,100,0|0,0:0|0:0,1:2:", "2,100,0|0,0:0|0:0,1:",
      "2,100,0|0,0:0|0:0,:", "2,100,0|0,0:0|0:,1:2", "2,100,0|0,0:0|0:0|,1:2",
      "2,100,0|0,00:0|0:0,1:2", "2,100,0|0,0:0|0:0,1:2:0:0:,extra"};
  for (int version : {14, 128}) {
    for (std::size_t bars = 0; bars <= 21; ++bars) {
      for (std::size_t digits = 1; digits <= 4; ++digits) {
        const std::string path = swept_path(bars, digits);
        for (const char *tail : tails) {
          const std::string text =
              head(version, "HitObjects") + "100,100,1000,2,0," + path + "," + tail;
          for (const char *line_end : {"", "\n"})
            EXPECT_EQ(disagreement(GuardedBuffer(text + line_end), capacity_sets(false).front()),
                      "")
                << escaped(text);
          // Cut inside the tail (one version is enough).
          for (std::size_t cut = text.size() - std::strlen(tail);
               version == 14 && cut < text.size(); ++cut)
            EXPECT_EQ(
                disagreement(GuardedBuffer(text.substr(0, cut)), capacity_sets(false).front()), "")
                << escaped(text.substr(0, cut));
          if (HasFailure())
            return;
        }
      }
    }
  }
}

// The three sample fields of a slider (edge sounds, edge sets, hit sample) in forms that a
// test of their masks against one shape could take wrongly: items of two digits, a lone digit,
// signs, white space, separators swapped, doubled or left off, values at the 32-bit limits, more
// edge-set items than slides (those beyond are never looked at), fields that end on a window's
// last bytes or run past it. Each after slides of 1 to 3 and after plain paths of every length
// from 4 to 91 bytes, so that the fields start and end at every offset of the first and second
// window; ended by the buffer, by CR LF, or by a line feed and a line that goes on like a sample
// field (its bytes must decide nothing).
TEST(LineForms, SliderSampleFieldsAtEveryWindowOffset) {
  struct Samples {
    const char *edge_sounds, *edge_sets, *hit_sample;
  };
  const Samples samples[] = {
      // Edge sets, after the usual hit sample.
      {"2|0", "0:0|0:0", "0:0:0:0:"},
      {"2|0|2", "0:0|1:2|3:0", "1:2:0:0:"},
      {"0", "0:0", "0:0"},
      {"", "", ""},
      {"2|0", "0:0|0:0|0:0|0:0", "0:0:0:0:"},
      {"2|0", "10:0|0:0", "0:0:0:0:"},
      {"2|0", "0:10|0:0", "0:0:0:0:"},
      {"2|0", "0:0|10:0", "0:0:0:0:"},
      {"2|0", "0:0|0:10", "0:0:0:0:"},
      {"2|0", "0:0|0:0|", "0:0:0:0:"},
      {"2|0", "|0:0|0:0", "0:0:0:0:"},
      {"2|0", "0:0||0:0", "0:0:0:0:"},
      {"2|0", "0:0|0:0:", "0:0:0:0:"},
      {"2|0", "0:0:|0:0", "0:0:0:0:"},
      {"2|0", "0:0:0|0:0", "0:0:0:0:"},
      {"2|0", "0:0:0:0|0:0:0:0", "0:0:0:0:"},
      {"2|0", "0:0:0:0:0|0:0", "0:0:0:0:"},
      {"2|0", "0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|0", "0:0:0:0:"},
      {"2|0", "0:|0:0", "0:0:0:0:"},
      {"2|0", ":0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|:0", "0:0:0:0:"},
      {"2|0", "0;0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|0;0", "0:0:0:0:"},
      {"2|0", "0:0/0:0", "0:0:0:0:"},
      {"2|0", "0|0|0:0", "0:0:0:0:"},
      {"2|0", "0:0:0:0", "0:0:0:0:"},
      {"2|0", "0:0|0:0 ", "0:0:0:0:"},
      {"2|0", " 0:0|0:0", "0:0:0:0:"},
      {"2|0", "0: 0|0:0", "0:0:0:0:"},
      {"2|0", "-0:0|0:0", "0:0:0:0:"},
      {"2|0", "+0:0|0:0", "0:0:0:0:"},
      {"2|0", "0:-0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|a:b", "0:0:0:0:"},
      {"2|0", "a:b|0:0", "0:0:0:0:"},
      {"2|0", "0:0|x", "0:0:0:0:"},
      {"2|0", "2147483647:0|0:2147483647", "0:0:0:0:"},
      {"2|0", "2147483648:0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|4294967296:0", "0:0:0:0:"},
      {"2|0", "00000000000:0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0", "0:0:0:0:"},
      {"2|0", "0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0|0:0", "0:0"},
      {"2|0", "1:2", "0:0:0:0:"},
      {"2|0", "1:2:3", "0:0:0:0:"},
      {"2|0", "9", "0:0:0:0:"},
      {"2|0", ":", "0:0:0:0:"},
      {"2|0", "|", "0:0:0:0:"},
      // Hit samples, after the usual edge sets.
      {"2|0", "0:0|0:0", "0:0:"},
      {"2|0", "0:0|0:0", "0:0:0"},
      {"2|0", "0:0|0:0", "0:0:0:0"},
      {"2|0", "0:0|0:0", "0:0:0:0:a.wav"},
      {"2|0", "0:0|0:0", "0:0:0:0:a-long-name-of-a-sample-file-that-runs-on-and-on.wav"},
      {"2|0", "0:0|0:0", "0:"},
      {"2|0", "0:0|0:0", "0"},
      {"2|0", "0:0|0:0", ":0"},
      {"2|0", "0:0|0:0", ":"},
      {"2|0", "0:0|0:0", "00:0"},
      {"2|0", "0:0|0:0", "0:00"},
      {"2|0", "0:0|0:0", "10:0:0:0:"},
      {"2|0", "0:0|0:0", "0:10:0:0:"},
      {"2|0", "0:0|0:0", "0:0x"},
      {"2|0", "0:0|0:0", "0x:0"},
      {"2|0", "0:0|0:0", "0:0 "},
      {"2|0", "0:0|0:0", " 0:0"},
      {"2|0", "0:0|0:0", "0 :0"},
      {"2|0", "0:0|0:0", "-1:0"},
      {"2|0", "0:0|0:0", "0:-1"},
      {"2|0", "0:0|0:0", "+1:0"},
      {"2|0", "0:0|0:0", "0::0"},
      {"2|0", "0:0|0:0", "0;0:0:0:"},
      {"2|0", "0:0|0:0", "0:0;0:0:"},
      {"2|0", "0:0|0:0", "0|0:0:0:"},
      {"2|0", "0:0|0:0", "0:0|0:0"},
      {"2|0", "0:0|0:0", "1:2:3:4:5:6:7:8:9"},
      {"2|0", "0:0|0:0", "2147483647:2147483647"},
      {"2|0", "0:0|0:0", "2147483648:0"},
      {"2|0", "0:0|0:0", "0:2147483648"},
      {"2|0", "0:0|0:0", "4294967296:0:0:0:"},
      {"2|0", "0:0|0:0", "0:0:x"},
      {"2|0", "0:0|0:0", "x"},
      {"2|0", "0:0|0:0", "0:0:0:0:,"},
      {"2|0", "0:0|0:0", "0:0:0:0:,x"},
      {"2|0", "0:0|0:0", "0:0,"},
      {"2|0", "0:0|0:0", "0:0,,,,"},
      {"2|0", "0:0|0:0", "x,0:0"},
      // Edge sounds are not looked at, but decide where the later fields start.
      {"x", "0:0|0:0", "0:0:0:0:"},
      {"2|0|", "0:0|0:0", "0:0:0:0:"},
      {"-", "0:0|0:0", "0:0:0:0:"},
      {"0000000000000000000000000000000000", "0:0|0:0", "0:0:0:0:"},
      {"", "0:0|0:0", "0:0:0:0:"},
      {"2|0", "", "0:0:0:0:"},
      {"2|0", "0:0|0:0", ""},
      {"", "", "0:0"},
  };
  // A field left off (the line ends after the edge sounds or the edge sets).
  const char *short_tails[] = {"100,2|0", "100,2|0,", "100,2|0,0:0|0:0", "100,2|0,0:0|0:0,",
                               "100,",    "100,,",    "100,,,"};
  std::vector<std::string> tails;
  for (const char *slides : {"1", "2", "3"}) {
    for (const char *length : {"100", "143.625"})
      for (const Samples &s : samples)
        tails.push_back(std::string(slides) + "," + length + "," + s.edge_sounds + "," +
                        s.edge_sets + "," + s.hit_sample);
    for (const char *tail : short_tails)
      tails.push_back(std::string(slides) + "," + tail);
  }
  const char *line_ends[] = {"", "\r\n", "\n|0:0,0:0:0:0:\n", "\r:0:0:0:0:"};
  const Capacities caps = capacity_sets(false).front();
  for (std::size_t bars = 0; bars <= 21; ++bars) {
    for (std::size_t digits = 1; digits <= 4; ++digits) {
      const std::string path = swept_path(bars, digits);
      for (const std::string &tail : tails) {
        const int version = (bars + digits) % 2 == 0 ? 14 : 128;
        const std::string text =
            head(version, "HitObjects") + "100,100,1000,2,0," + path + "," + tail;
        for (const char *line_end : line_ends)
          EXPECT_EQ(disagreement(GuardedBuffer(text + line_end), caps), "")
              << escaped(text + line_end);
        if (HasFailure())
          return;
      }
    }
  }
}

// The table's lines of each section, eight at a time in table order with mixed line ends (the
// zeros of a swept line at a length that crosses 64 bytes now and then), the buffer cut at every
// byte: the walks over several lines meet the buffer's end at every offset of their windows.
TEST(LineForms, RunsOfTableLinesCutAtEveryByte) {
  const char *line_ends[] = {"\n", "\r\n", "\n\n", "\r"};
  for (const char *section : {"Events", "TimingPoints", "HitObjects", "Colours"}) {
    std::vector<std::string> lines;
    for (const LineCase &c : line_cases)
      if (std::string_view(c.section) == section)
        lines.push_back(with_zeros(c.line, lines.size() % 5 == 0 ? 40 : lines.size() % 3));
    for (std::size_t first = 0; first < lines.size(); first += 8) {
      std::string text = head(14, section);
      const std::size_t body = text.size();
      for (std::size_t i = first; i < lines.size() && i < first + 8; ++i)
        text += lines[i] + line_ends[i % std::size(line_ends)];
      for (std::size_t cut = body; cut <= text.size(); ++cut)
        EXPECT_EQ(disagreement(GuardedBuffer(text.substr(0, cut)), capacity_sets(false).front()),
                  "")
            << escaped(text.substr(0, cut));
      if (HasFailure())
        return;
    }
  }
}

// Lines of every length up to past three 64-byte windows, then a short run of CR and LF bytes,
// or a long one that fills a window: the line's end and the run after it meet every offset of
// the blocks that the section loop searches after the line's first 32 bytes.
TEST(LineForms, LongLinesThenRunsOfEmptyLines) {
  const std::string filler(160, '7');
  const LineCase long_lines[] = {
      {"Events", "Sprite,Foreground,Centre,\"a.png\",1,2,"},
      {"Events", "2,100,2"},
      {"TimingPoints", "100,500,4,2,1,60,1,"},
      {"HitObjects", "1,2,3,1,0,0:0:0:0:"},
      {"HitObjects", "100,100,1000,2,0,L|1:2,1,1"},
  };
  std::vector<std::string> runs = vesk::test::terminator_runs(2);
  runs.push_back(std::string(70, '\n'));
  runs.push_back(std::string(33, '\r') + std::string(33, '\n'));
  const Capacities caps = capacity_sets(false).front();
  for (const LineCase &c : long_lines) {
    const std::string line = c.line + filler;
    for (std::size_t length = 1; length <= line.size(); ++length) {
      for (const std::string &run : runs) {
        const std::string text = head(14, c.section) + line.substr(0, length) + run + "2,5,6";
        EXPECT_EQ(disagreement(GuardedBuffer(text), caps), "") << escaped(text);
        const std::string cut = text.substr(0, text.size() - 5);
        EXPECT_EQ(disagreement(GuardedBuffer(cut), caps), "") << escaped(cut);
      }
      if (HasFailure())
        return;
    }
  }
}

// The sample fields as editors write them for a slider of 1 to 10 slides (one edge sound and
// one edge-set item more than the slides, single digits, a hit sample that opens with two
// colons), then each byte of them changed in turn (to another digit, a separator, white space,
// a sign or a letter), doubled or left out: a reader that tells the usual fields by their shape
// must take exactly the texts that the validators take, and split the fields where they split
// them. The path before them puts the fields at a few offsets of the first window and past it.
TEST(LineForms, SliderSampleFieldsWithOneByteChanged) {
  const char replacements[] = {'7', ':', '|', ',', ' ', '-', 'a'};
  const Capacities caps = capacity_sets(false).front();
  for (int slides = 1; slides <= 10; ++slides) {
    std::string sounds = "2", sets = "0:0";
    for (int i = 0; i < slides; ++i) {
      sounds += "|" + std::to_string(i % 3 * 4 % 10);
      sets += "|" + std::to_string(i % 4) + ":" + std::to_string((i + 1) % 3);
    }
    for (const char *hit_sample : {"1:2:", "0:0:0:0:", "1:2:0:0:a.wav", "0:0:0:0:,x"}) {
      const std::string fields = sounds + "," + sets + "," + hit_sample;
      std::vector<std::string> variants{fields};
      for (std::size_t i = 0; i < fields.size(); ++i) {
        for (char c : replacements) {
          if (fields[i] == c)
            continue;
          std::string changed = fields;
          changed[i] = c;
          variants.push_back(changed);
        }
        variants.push_back(fields.substr(0, i) + fields[i] + fields.substr(i));
        variants.push_back(fields.substr(0, i) + fields.substr(i + 1));
      }
      for (const char *path :
           {"L|1:2", "B|1:2|3:4|5:6|7:8|9:10", "P|100:200|300:400|1:1|2:2|3:3|4:4"}) {
        const std::string line =
            "100,100,1000,2,0," + std::string(path) + "," + std::to_string(slides) + ",100,";
        for (const std::string &variant : variants) {
          const std::string text = head(14, "HitObjects") + line + variant;
          EXPECT_EQ(disagreement(GuardedBuffer(text), caps), "") << escaped(text);
          EXPECT_EQ(disagreement(GuardedBuffer(text + "\r\n1:2,3"), caps), "") << escaped(text);
        }
        if (HasFailure())
          return;
      }
    }
  }
}

// A hit-object line of every length up to past two 64-byte blocks, ended by a run of CR and LF
// bytes (of up to three, or long enough to cross a block's end), followed by more lines so
// that the buffer holds 90 to 100, 128 or 200 bytes from the line's start: a section loop that
// takes the terminators of the first 64 or 96 bytes at once, while they lie in the buffer, meets
// the line's end and the run after it at every offset of those blocks, with the buffer's end
// just inside, at and just past them.
TEST(LineForms, LinesEndingAtEveryOffsetOfTheFirstBlocks) {
  const std::string lines[] = {
      "100,100,1000,2,0,L|1:2|3:4|5:6|7:8|9:10|11:12|13:14,1,100,2|0,0:0|0:0,0:0:0:0:sample-name-"
      "of-a-slider-that-runs-past-two-blocks.wav",
      "256,192,1000,1,0,0:0:0:0:the-name-of-a-sample-file-that-makes-the-circle-line-long-enough-"
      "to-cross-two-blocks.wav"};
  const std::string follower =
      "1,2,3,1,0\n100,100,1000,2,0,L|1:2,1,100\r\n256,192,1000,5,2,0:0:0:0:\n\n1,2,3,1,0\r"
      "64,192,1000,128,0,1500:0:0:0:0:\n256,192,1000,12,0,2000\n1,2,3,1,0,0:0:0:0:\n"
      "100,100,1000,2,0,B|1:2|3:4,2,140.5\n1,2,3,1,0\n1,2,3,1,0\n1,2,3,1,0\n";
  std::vector<std::string> runs = vesk::test::terminator_runs(3);
  runs.push_back(std::string(40, '\n'));
  runs.push_back(std::string(31, '\r') + "\n" + std::string(33, '\r'));
  const Capacities caps = capacity_sets(false).front();
  const std::string start = head(14, "HitObjects");
  for (const std::string &line : lines) {
    for (std::size_t length = 1; length <= line.size(); ++length) {
      for (const std::string &run : runs) {
        const std::string text = start + line.substr(0, length) + run + follower;
        for (std::size_t from_line : {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 128, 200}) {
          if (from_line < length || start.size() + from_line > text.size())
            continue;
          const std::string cut = text.substr(0, start.size() + from_line);
          EXPECT_EQ(disagreement(GuardedBuffer(cut), caps), "") << escaped(cut);
        }
        if (HasFailure())
          return;
      }
    }
  }
}

// Another section's bytes after the line's end: two texts that differ only there.
TEST(LineForms, BytesAfterTheLineEndChangeNothing) {
  const std::string followers[][2] = {
      {"[Zz]\n1,2,3,1,0,0:0:0:0:|1:2|3:4,5,6\n", "[Zz]\n........................ ..........\n"},
      {"[Zz]\n", "\n\n\n\n\n"},
      {"\n", "\r"},
  };
  for (const LineCase &c : line_cases) {
    for (const std::string &line : swept_lines(c)) {
      const std::string text = head(14, c.section) + line + "\n";
      for (const auto &pair : followers) {
        GuardedBuffer a(text + pair[0]), b(text + pair[1]);
        for (const vesk::Implementation *each : vesk::available_implementations()) {
          const Capacities caps = capacity_sets(false).front();
          ParseTarget ta(caps, vesk::test::typical_preset()),
              tb(caps, vesk::test::typical_preset());
          each->parse_beatmap(a.data(), a.size(), &ta.record, VESK_SECTION_ALL);
          each->parse_beatmap(b.data(), b.size(), &tb.record, VESK_SECTION_ALL);
          EXPECT_EQ(vesk::test::compare_parses(ta, a.data(), tb, b.data()), "")
              << each->name << ": " << escaped(text) << " then " << escaped(pair[0]) << " / "
              << escaped(pair[1]);
        }
      }
    }
  }
}

// The hit-object fast path runs in every implementation, so agreement between them cannot show
// a fault of its own: each circle is also read through its twin, whose x of four to six digits
// ('000' before it) the fast path declines, and the general reader's verdict must be the same.
struct CircleRead {
  std::uint64_t count;
  HitObject object;
  std::string sample;
  std::int32_t invalid;
  std::int32_t lines; // fast and general
  std::int32_t fast;
};

CircleRead read_circle(const vesk::Implementation &impl, const std::string &line) {
  const std::string text = head(14, "HitObjects") + line;
  GuardedBuffer input(text);
  ParseTarget target(capacity_sets(false).front(), vesk::test::typical_preset());
  impl.parse_beatmap(input.data(), input.size(), &target.record, VESK_SECTION_ALL);
  const BeatmapRecord &r = target.record;
  CircleRead read{r.hit_objects.count,
                  {},
                  {},
                  r.invalid_value_count,
                  r.fast_path_hit_object_count + r.slow_path_hit_object_count,
                  r.fast_path_hit_object_count};
  if (read.count != 0) {
    read.object = target.array<HitObject>(r.hit_objects)[0];
    read.sample.assign(read.object.hit_sample.data, read.object.hit_sample.length);
  }
  return read;
}

TEST(LineForms, CircleSamplesFromTheFastPathAsTheGeneralReaderReadsThem) {
  const char *samples[] = {
      "0:0:0:0:",
      "1:2:3:4:",
      "3:3:99:100:",
      "4:0:0:0:",
      "0:4:0:0:",
      "123456789:0:0:0:",
      "0:0:0:123456789:",
      "000000001:000000002:0:0:",
      "999999999:999999999:0:0:",
      "4294967295:0:0:0:",
      "0:0:0:0:a.wav",
      "0:0:0:0:a,b",
      "0:0:0:0:,x",
      "0:0:0:0:a b.wav",
      "0:0:0:0:long-name-of-a-sample-file.wav",
      "0:0:0:0:long-name-of-a-sample-file.wav,x",
      "1:2:3:4:5:6",
      "0:0:0:0: ",
      "0:0:0:0:\t",
      "0:0:0:0",
      "0:0:0:",
      "0:0::0:",
      ":0:0:0:",
      "0:0:0:0:0:",
      "-1:0:0:0:",
      "+1:0:0:0:",
      "1.5:0:0:0:",
      "",
  };
  for (const char *sample : samples) {
    for (std::size_t zeros = 0; zeros <= 9; ++zeros) {
      for (const char *head_fields : {"7,3,", "25,19,", "256,384,", "1,999,"}) {
        for (const char *type_and_sound : {"1,2,", "5,10,", "101,0,", "21,99,"}) {
          const std::string fields = head_fields + std::string(zeros, '0') + "7," + type_and_sound;
          const std::string fast = fields + sample, twin = "000" + fast;
          for (const vesk::Implementation *each : vesk::available_implementations()) {
            const CircleRead a = read_circle(*each, fast), b = read_circle(*each, twin);
            const std::string label = std::string(each->name) + ": " + escaped(fast);
            EXPECT_EQ(a.count, b.count) << label;
            EXPECT_EQ(a.invalid, b.invalid) << label;
            EXPECT_EQ(a.lines, b.lines) << label;
            EXPECT_EQ(b.fast, 0) << label; // the twin goes to the general reader
            if (*sample == '\0') {
              EXPECT_EQ(a.fast, 1) << label; // and its original to the fast path
            }
            EXPECT_EQ(a.sample, b.sample) << label;
            EXPECT_EQ(std::memcmp(&a.object, &b.object, offsetof(HitObject, hit_sample)), 0)
                << label;
          }
        }
      }
    }
  }
}

// The fast path's time, type and hit sound of every length it takes, at and beside its limits,
// in every kind of line: each line is read as its twin ('000' before x, which the fast path
// declines) is read by the general reader, whatever the engine.
TEST(LineForms, FastPathFieldsAsTheGeneralReaderReadsThem) {
  const char *times[] = {"0",          "9",          "99999999",   "100000000",  "999999999",
                         "1000000000", "2147483647", "2147483648", "4294967295", "4294967303",
                         "9999999999", "0000000000", "0000000001"};
  const char *types[] = {"1,0",  "5,15",  "21,99", "101,9",  "2,0",   "6,2",
                         "12,0", "128,0", "0,0",   "255,99", "999,99"};
  const char *rests[] = {"", ",0:0:0:0:", ",L|1:1,1,100", ",3000", ",3000:0:0:0:0:", ",x"};
  for (const char *time : times) {
    for (const char *type : types) {
      for (const char *rest : rests) {
        const std::string line = std::string("12,345,") + time + "," + type + rest;
        for (const vesk::Implementation *each : vesk::available_implementations()) {
          const CircleRead a = read_circle(*each, line), b = read_circle(*each, "000" + line);
          const std::string label = std::string(each->name) + ": " + line;
          EXPECT_EQ(a.count, b.count) << label;
          EXPECT_EQ(a.invalid, b.invalid) << label;
          EXPECT_EQ(a.lines, b.lines) << label;
          EXPECT_EQ(b.fast, 0) << label;
          EXPECT_EQ(a.sample, b.sample) << label;
          EXPECT_EQ(std::memcmp(&a.object, &b.object, offsetof(HitObject, hit_sample)), 0) << label;
        }
      }
    }
  }
}

// Sliders too: a slider whose leading fields the fast path takes has its record begun in its
// slot, and must come out byte for byte as its twin's from the general reader (the host's
// array is filled with a known byte, so a byte the store leaves shows).
TEST(LineForms, SliderRecordsFromTheFastPathAsTheGeneralReaderWritesThem) {
  const char *sliders[] = {"100,100,1000,2,0,L|200:200,1,100",
                           "100,100,1000,6,2,B|200:200|300:100,2,140.5,2|0|2,0:0|1:2|3:0,1:2:0:0:"};
  for (const char *slider : sliders) {
    for (const vesk::Implementation *each : vesk::available_implementations()) {
      const CircleRead a = read_circle(*each, slider),
                       b = read_circle(*each, "000" + std::string(slider));
      const std::string label = std::string(each->name) + ": " + slider;
      ASSERT_EQ(a.count, 1u) << label;
      ASSERT_EQ(b.count, 1u) << label;
      EXPECT_EQ(a.fast, 1) << label;
      EXPECT_EQ(b.fast, 0) << label;
      EXPECT_EQ(std::memcmp(&a.object, &b.object, offsetof(HitObject, hit_sample)), 0) << label;
    }
  }
}

// Every type the fast path takes (up to three digits), as a circle's or a slider's line after
// each object that decides the combo rule (none, a circle, a spinner, a hold note, a rejected
// line after a spinner): the combo bytes, the index and the rest of the record's first 40 bytes
// come out as for the twin that the general reader stores ('000' before x), whatever the engine.
TEST(LineForms, CombosOfEveryTypeAsTheGeneralReaderStoresThem) {
  const char *before[] = {"", "1,2,3,1,0\n", "1,2,3,12,0,40\n", "1,2,3,128,0,40\n",
                          "1,2,3,8,0,40\n1,2,3,8,0\n"};
  const char *rests[] = {"", ",0:0:0:0:", ",L|1:2,1,100", ",B|1:2|3:4,2,100,0|0|0,0:0|0:0|0:0,0:0"};
  struct Last {
    std::uint64_t count;
    std::int32_t fast;
    unsigned char head[offsetof(HitObject, hit_sample)];
    std::size_t sample_length;
  };
  auto read_last = [](const vesk::Implementation &impl, const std::string &text) {
    GuardedBuffer input(head(14, "HitObjects") + text);
    ParseTarget target(capacity_sets(false).front(), vesk::test::typical_preset());
    impl.parse_beatmap(input.data(), input.size(), &target.record, VESK_SECTION_ALL);
    Last last{target.record.hit_objects.count, target.record.fast_path_hit_object_count, {}, 0};
    if (last.count != 0) {
      const HitObject &object = target.array<HitObject>(target.record.hit_objects)[last.count - 1];
      std::memcpy(last.head, &object, sizeof last.head);
      last.sample_length = object.hit_sample.length;
    }
    return last;
  };
  for (int type = 0; type <= 999; ++type) {
    for (const char *first : before) {
      for (const char *rest : rests) {
        const std::string line = "12,34,1000," + std::to_string(type) + ",2" + rest;
        for (const vesk::Implementation *each : vesk::available_implementations()) {
          const Last a = read_last(*each, first + line),
                     b = read_last(*each, first + ("000" + line));
          const std::string label = std::string(each->name) + ": " + escaped(first + line);
          ASSERT_EQ(a.count, b.count) << label;
          EXPECT_EQ(a.fast, b.fast + 1) << label;
          EXPECT_EQ(std::memcmp(a.head, b.head, sizeof a.head), 0) << label;
          EXPECT_EQ(a.sample_length, b.sample_length) << label;
        }
      }
    }
  }
}

} // namespace
