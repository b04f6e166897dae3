/*
 * Draws a progress line from counters that the workers update. format_progress builds the text,
 * measuring by bytes and by files only when the byte total is 0. ProgressBar's thread redraws it
 * about every 100 ms until the destructor sets stopping_, wakes and joins the thread, and clears
 * the status line.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace vesk::tool {

std::string format_progress(std::uint64_t files_done, std::uint64_t files_total,
                            std::uint64_t bytes_done, std::uint64_t bytes_total, double seconds,
                            int width) {
  // Bytes measure progress better than files: one large file is most of the work.
  double fraction = bytes_total > 0   ? double(bytes_done) / double(bytes_total)
                    : files_total > 0 ? double(files_done) / double(files_total)
                                      : 0.0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  double rate = seconds > 0 ? double(bytes_done) / 1e6 / seconds : 0.0;
  char tail[96];
  std::snprintf(tail, sizeof tail, " %3d%%  %llu/%llu files  %.1f MB/s", int(fraction * 100),
                static_cast<unsigned long long>(files_done),
                static_cast<unsigned long long>(files_total), rate);
  // The bar gets the width minus one column, the tail and the two brackets, capped at 40. For
  // example, width 80 with a 36-character tail gives 41, so 40.
  int bar_width = std::clamp(width - 1 - int(std::string_view(tail).size()) - 2, 0, 40);
  int filled = int(fraction * bar_width);
  std::string line;
  if (bar_width > 0) {
    line += '[';
    line.append(filled, '#');
    line.append(bar_width - filled, ' ');
    line += ']';
  }
  line += tail;
  // When even the tail does not fit, the line is cut to width - 1 columns, and never to a negative
  // size.
  if (int(line.size()) > width - 1)
    line.resize(std::max(width - 1, 0));
  return line;
}

ProgressBar::ProgressBar(Console &console, const Progress &progress)
    : console_(console), progress_(progress), thread_([this] { run(); }) {}

ProgressBar::~ProgressBar() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  console_.status("");
}

void ProgressBar::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    console_.status(format_progress(progress_.files_done, progress_.files_total,
                                    progress_.bytes_done, progress_.bytes_total, elapsed.count(),
                                    terminal_width()));
    // stopping_ is set under the same mutex and the predicate is checked before waiting, so a stop
    // request ends the loop at once instead of after the timeout.
    wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
  }
}

} // namespace vesk::tool
