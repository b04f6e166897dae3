/*
 * Checks every text span in a BeatmapRecord against the input buffer it came from. The fourteen
 * named record fields come first, then the hit sample of each hit object, then the edge sounds and
 * edge sets of each slider. verify_spans stops at the first span that falls outside and throws
 * EngineContractError naming that field. The arrays are walked through their stored counts, so
 * those counts must already be within capacity.
 */
#include "record_spans.h"

#include <cstdint>
#include <span>
#include <string>

namespace vesk::tool {
namespace {

// Compared as addresses: a span from a broken engine may point anywhere, and comparing pointers
// into different objects is undefined.
bool inside(TextSpan span, std::string_view input) {
  // An empty span is accepted whatever its data pointer holds, a null one included, because
  // nothing is ever read through it.
  if (span.length == 0)
    return true;
  auto begin = reinterpret_cast<std::uintptr_t>(input.data());
  auto start = reinterpret_cast<std::uintptr_t>(span.data);
  // The offset start - begin is only taken once start >= begin holds, and the length is compared
  // with the bytes that remain rather than computing start + length, so nothing wraps. With 100
  // input bytes, a span at offset 90 of length 10 passes and one of length 11 fails.
  return start >= begin && start - begin <= input.size() &&
         span.length <= input.size() - (start - begin);
}

void verify(TextSpan span, std::string_view input, const char *field) {
  if (!inside(span, input))
    throw EngineContractError(std::string("engine returned a text span outside the input (") +
                              field + ")");
}

// Views an ArraySlot's untyped data as count elements of the chosen Element type; nothing here
// checks that the type matches.
template <typename Element> std::span<const Element> elements(const ArraySlot &slot) {
  return {static_cast<const Element *>(slot.data), slot.count};
}

} // namespace

void verify_spans(const BeatmapRecord &r, std::string_view input) {
  const std::pair<TextSpan, const char *> fields[] = {
      {r.audio_filename, "audio_filename"},
      {r.overlay_position, "overlay_position"},
      {r.skin_preference, "skin_preference"},
      {r.bookmarks, "bookmarks"},
      {r.title, "title"},
      {r.title_unicode, "title_unicode"},
      {r.artist, "artist"},
      {r.artist_unicode, "artist_unicode"},
      {r.creator, "creator"},
      {r.version, "version"},
      {r.source, "source"},
      {r.tags, "tags"},
      {r.background_file, "background_file"},
      {r.video_file, "video_file"},
  };
  for (const auto &[span, field] : fields)
    verify(span, input, field);
  // Spans inside hit objects and sliders are reported by field name only, not by which object
  // holds them.
  for (const HitObject &object : elements<HitObject>(r.hit_objects))
    verify(object.hit_sample, input, "hit_sample");
  for (const SliderRecord &slider : elements<SliderRecord>(r.sliders)) {
    verify(slider.edge_sounds, input, "edge_sounds");
    verify(slider.edge_sets, input, "edge_sets");
  }
}

} // namespace vesk::tool
