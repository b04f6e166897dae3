/*
 * Runs vesk check over many files on worker threads and adds up what the engine counted. run_check
 * can walk the inputs once just to total files and bytes for the progress bar. It then starts the
 * workers, walks the inputs again to push each file onto a WorkQueue, closes the queue and joins
 * the threads. Each worker adds into its own WorkerTotals, which holds sums and a top-n heap, so
 * counting takes no lock; only on_file calls share a mutex. merge combines the per-worker totals
 * after every thread has been joined.
 */
#include "check_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "beatmap_parser.h"
#include "console.h"
#include "progress_bar.h"
#include "work_queue.h"

namespace vesk::tool {
namespace {

struct QueuedFile {
  std::string path;
  std::uint64_t size = 0;
};

// Ranks more rejections first and breaks ties by path in ascending order, so {b,5} comes before
// {a,3} and {a,3} before {b,3}.
bool ranks_before(const RejectingFile &a, const RejectingFile &b) {
  if (a.invalid_value_count != b.invalid_value_count)
    return a.invalid_value_count > b.invalid_value_count;
  return a.path < b.path;
}

// Keeps the n files with the most rejections seen so far, and nothing else.
class TopFiles {
public:
  explicit TopFiles(std::size_t n) : n_(n) {}
  void offer(RejectingFile file) {
    // With n of zero, no file is ever kept.
    if (n_ == 0)
      return;
    // When the heap is full, a file that does not rank before the current last one is dropped
    // without touching the heap. With n=2 holding {x,9} and {y,4}, the offer {z,4} is dropped
    // because "z" does not sort before "y", while {a,4} is pushed and then evicts {y,4}.
    if (files_.size() == n_ && !ranks_before(file, files_.front()))
      return;
    files_.push_back(std::move(file));
    std::push_heap(files_.begin(), files_.end(), ranks_before);
    // Pushing first and then popping the last-ranked file keeps the size at n and lets the new
    // file itself be the one removed.
    if (files_.size() > n_) {
      std::pop_heap(files_.begin(), files_.end(), ranks_before);
      files_.pop_back();
    }
  }
  // Leaves files_ moved from, so each TopFiles is taken only once.
  std::vector<RejectingFile> take() { return std::move(files_); }

private:
  std::size_t n_;
  std::vector<RejectingFile> files_; // heap whose front ranks last
};

struct WorkerTotals {
  explicit WorkerTotals(std::size_t top) : top(top) {}
  CheckTotals sums;
  TopFiles top;
};

// What every worker shares.
struct Run {
  const VeskEngine &engine;
  const CheckOptions &options;
  WorkQueue<QueuedFile> &queue;
  Progress &progress;
  Console &console;
  std::mutex report_mutex{}; // one on_file call at a time

  void report(const FileResult &result) {
    if (!options.on_file)
      return;
    std::lock_guard lock(report_mutex);
    options.on_file(result);
  }

  // A problem with one input: a line on standard error, and its FileResult.
  void report_failure(const std::string &path, const std::string &reason) {
    console.message("vesk: " + path + ": " + reason);
    // The FileResult views point into path and reason, which last only as long as this call.
    report({.path = path, .error = reason});
  }
};

void add_file(const std::string &path, const FileResult &result, WorkerTotals &totals) {
  CheckTotals &sums = totals.sums;
  ++sums.files;
  sums.bytes += result.bytes;
  sums.hit_objects += result.hit_objects;
  sums.invalid_values += result.invalid_values;
  sums.ignored_events += result.ignored_events;
  // Only files with rejections are offered to the top list, so it never holds a file with zero
  // rejections.
  if (result.invalid_values != 0) {
    ++sums.files_with_rejections;
    totals.top.offer({path, result.invalid_values});
  }
}

// InputError's text starts with the path; per-file output gives the path on its own.
std::string reason_without_path(const std::string &message, const std::string &path) {
  // With path "maps/a.qel", the message "maps/a.qel: empty file" becomes "empty file". Messages
  // without that prefix pass through unchanged.
  if (message.starts_with(path + ": "))
    return message.substr(path.size() + 2);
  return message;
}

void check_one(const QueuedFile &file, Run &run, WorkerTotals &totals) {
  try {
    Beatmap beatmap = parse_input(run.engine, file.path, run.options.mask);
    const BeatmapRecord &record = beatmap->record;
    FileResult result{
        .path = file.path,
        .bytes = beatmap->input_length,
        .hit_objects = record.hit_objects.count,
        .invalid_values = static_cast<std::uint32_t>(record.invalid_value_count),
        .ignored_events = static_cast<std::uint32_t>(record.ignored_event_count),
    };
    Diagnostics rejected;
    // The rejected lines are looked up only when they were asked for and the file has some.
    // Otherwise rejected stays null, and on_file sees nullptr.
    if (run.options.find_lines && record.invalid_value_count != 0)
      rejected = find_rejected_lines(run.engine, *beatmap);
    // rejected owns the list until the end of the try block, so the pointer stays valid through
    // run.report below.
    result.rejected_lines = rejected.get();
    add_file(file.path, result, totals);
    run.report(result);
  } catch (const InputError &error) {
    ++totals.sums.failed_files;
    run.report_failure(file.path, reason_without_path(error.what(), file.path));
  } catch (const std::exception &error) {
    // Out of memory, or an engine that broke its contract: the other files still count.
    ++totals.sums.internal_errors;
    run.report_failure(file.path, std::string("internal error: ") + error.what());
  }
}

void work(Run &run, WorkerTotals &totals) {
  // A worker leaves this loop only when pop yields nothing, which happens once the queue is closed
  // and emptied.
  while (std::optional<QueuedFile> file = run.queue.pop()) {
    check_one(*file, run, totals);
    // Progress advances for failed files too, so the bar reaches its total.
    run.progress.files_done += 1;
    run.progress.bytes_done += file->size;
  }
}

// Closes the queue however the run ends, before the workers are joined: a worker waiting on an
// open queue never returns, and joining it would hang the tool.
class QueueCloser {
public:
  explicit QueueCloser(WorkQueue<QueuedFile> &queue) : queue_(queue) {}
  ~QueueCloser() { queue_.close(); }
  QueueCloser(const QueueCloser &) = delete;
  QueueCloser &operator=(const QueueCloser &) = delete;

private:
  WorkQueue<QueuedFile> &queue_;
};

// For example, asking for 1000 gives 256, and asking for 0 on an 8-thread machine gives 8.
// hardware_concurrency may report 0, which the clamp raises to 1.
unsigned worker_count(unsigned asked) {
  if (asked != 0)
    return std::min(asked, max_workers);
  return std::clamp(std::thread::hardware_concurrency(), 1u, max_workers);
}

// Merging the per-worker top lists is exact. A file in the overall top n ranks within the top n of
// its own worker, so it reaches best.
CheckTotals merge(std::vector<std::unique_ptr<WorkerTotals>> &workers, std::size_t top) {
  CheckTotals all;
  TopFiles best(top);
  for (auto &worker : workers) {
    const CheckTotals &sums = worker->sums;
    all.files += sums.files;
    all.failed_files += sums.failed_files;
    all.internal_errors += sums.internal_errors;
    all.bytes += sums.bytes;
    all.hit_objects += sums.hit_objects;
    all.invalid_values += sums.invalid_values;
    all.ignored_events += sums.ignored_events;
    all.files_with_rejections += sums.files_with_rejections;
    for (RejectingFile &file : worker->top.take())
      best.offer(std::move(file));
  }
  all.top_rejecting = best.take();
  // A heap is not sorted, so the final list is sorted into ranking order here.
  std::sort(all.top_rejecting.begin(), all.top_rejecting.end(), ranks_before);
  return all;
}

} // namespace

CheckTotals run_check(const VeskEngine &engine, const CheckOptions &options, Console &console) {
  auto start = std::chrono::steady_clock::now();
  unsigned count = worker_count(options.workers);
  Progress progress;
  // This first walk only counts files and bytes. It reports nothing, because the second walk
  // reports every problem.
  if (options.progress) // a bar needs its total; without one, walk the trees only once
    walk_inputs(options.paths, options.walk,
                {.file =
                     [&progress](const std::string &, std::uint64_t size) {
                       ++progress.files_total;
                       progress.bytes_total += size;
                     },
                 .unreadable = [](const std::string &, const std::string &) {},
                 .empty_directory = [](const std::string &) {}});
  std::optional<ProgressBar> bar;
  if (options.progress)
    bar.emplace(console, progress);

  WorkQueue<QueuedFile> queue(4 * count);
  // Each WorkerTotals is held through a unique_ptr, so its address stays fixed while the vector
  // grows. Running workers hold references to it.
  std::vector<std::unique_ptr<WorkerTotals>> totals;
  Run run{.engine = engine,
          .options = options,
          .queue = queue,
          .progress = progress,
          .console = console};
  std::vector<std::jthread> threads;
  QueueCloser closer(queue); // declared after threads: destroyed, and so closes, first
  for (unsigned i = 0; i < count; ++i) {
    totals.push_back(std::make_unique<WorkerTotals>(options.top));
    try {
      // If a start fails, the exception unwinds through closer and then threads. The workers
      // already started see a closed queue and are joined, so none is left running.
      threads.emplace_back(work, std::ref(run), std::ref(*totals.back()));
    } catch (const std::system_error &error) {
      throw WorkerStartError("cannot start " + std::to_string(count) + " worker threads (" +
                             error.code().message() + "); try fewer with --jobs");
    }
  }
  std::uint64_t walk_failures = 0;
  walk_inputs(options.paths, options.walk,
              {.file =
                   [&queue](const std::string &path, std::uint64_t size) {
                     queue.push({path, size});
                   },
               .unreadable =
                   [&](const std::string &path, const std::string &reason) {
                     ++walk_failures;
                     // This locks the same report_mutex as the workers, so on_file is still called
                     // one at a time.
                     run.report_failure(path, reason);
                   },
               .empty_directory =
                   [&](const std::string &directory) {
                     console.message("vesk: " + empty_directory_warning(directory, options.walk));
                   }});
  // Closing must come before the join, because std::jthread's destructor joins and clear would
  // otherwise wait forever.
  queue.close(); // the workers finish what is queued
  threads.clear();
  bar.reset();

  CheckTotals all = merge(totals, options.top);
  // Files that failed during the walk never reached a worker, so they are added here rather than
  // in merge.
  all.failed_files += walk_failures;
  all.workers = count;
  all.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return all;
}

} // namespace vesk::tool
