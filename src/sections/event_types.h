// The event types the [Events] reader takes, and their handlers.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "text/keyword_table.h"
#include "vesk/engine.h"

namespace vesk {
namespace VESK_IMPLEMENTATION {

// Called with the first byte after the event type's comma and the line end. A handler counts
// its own rejections; the dispatcher never counts a line that reached one.
using EventHandler = void (*)(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                              const char *line_end, std::int32_t time_offset);

void on_background_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                         const char *line_end, std::int32_t time_offset);
void on_video_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                    const char *line_end, std::int32_t time_offset);
void on_break_event(BeatmapRecord &record, std::uint64_t &break_count, const char *rest,
                    const char *line_end, std::int32_t time_offset);

// Entry order fixes the slot layout.
inline constexpr std::pair<std::string_view, EventHandler> event_type_names[] = {
    {"0", &on_background_event}, {"1", &on_video_event},     {"Video", &on_video_event},
    {"2", &on_break_event},      {"Break", &on_break_event},
};
inline constexpr auto event_types = make_keyword_table(event_type_names);

static_assert(event_types.slots.size() == 16 && event_types.max_key_length == 5);

} // namespace VESK_IMPLEMENTATION
} // namespace vesk
