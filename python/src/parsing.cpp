/*
 * Wraps libvesk's parse calls. The single-buffer and single-file parses turn a non-OK status into
 * VeskFailure and return an owning BeatmapPtr. parse_files instead records each file's status and
 * message in an Outcome at its path's index and never throws for a failed file. Its threads share
 * only the engine, the read-only paths and an atomic counter, and each writes only the outcome
 * slots it claimed.
 */
#include "parsing.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace vesk::python {

BeatmapPtr parse_buffer(const VeskEngine &engine, const void *data, std::uint64_t length,
                        std::uint64_t mask) {
  VeskError error{};
  VeskBeatmap *beatmap = nullptr;
  if (vesk_parse_buffer(&engine, data, length, mask, &beatmap, &error) != VESK_OK)
    throw VeskFailure(error);
  return BeatmapPtr(beatmap);
}

BeatmapPtr parse_file(const VeskEngine &engine, const std::string &path, std::uint64_t mask) {
  VeskError error{};
  VeskBeatmap *beatmap = nullptr;
  if (vesk_parse_file(&engine, path.c_str(), mask, &beatmap, &error) != VESK_OK)
    throw VeskFailure(error);
  return BeatmapPtr(beatmap);
}

namespace {

Outcome parse_one(const VeskEngine &engine, const std::string &path, std::uint64_t mask) {
  Outcome outcome;
  VeskError error{};
  VeskBeatmap *beatmap = nullptr;
  // The beatmap is taken into the Outcome even on failure, so whatever libvesk returned is freed
  // with it.
  outcome.status = vesk_parse_file(&engine, path.c_str(), mask, &beatmap, &error);
  outcome.beatmap.reset(beatmap);
  if (outcome.status != VESK_OK)
    outcome.message = error.message;
  return outcome;
}

} // namespace

std::vector<Outcome> parse_files(const VeskEngine &engine, const std::vector<std::string> &paths,
                                 std::uint64_t mask, unsigned threads) {
  std::vector<Outcome> outcomes(paths.size());
  std::atomic<std::size_t> next{0};
  // Files are handed out one at a time, so a few large files do not leave the other threads idle.
  auto work = [&] {
    // fetch_add hands out each index exactly once; with 3 paths and 2 threads, the indices 0, 1
    // and 2 go to whichever thread asks first.
    for (std::size_t i; (i = next.fetch_add(1)) < paths.size();)
      outcomes[i] = parse_one(engine, paths[i], mask);
  };
  std::vector<std::jthread> helpers;
  // t starts at 1 because the caller is one of the threads, and no more helpers start than there
  // are paths: 2 paths with 8 threads start one helper.
  for (unsigned t = 1; t < threads && t < paths.size(); ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error &) {
      break; // the threads that did start, and this one, still parse every file
    }
  }
  work();
  // All helpers must finish before outcomes is returned, since they still write to it.
  for (std::jthread &helper : helpers)
    helper.join();
  return outcomes;
}

} // namespace vesk::python
