// A progress bar on standard error, redrawn by its own thread a few times per second.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "console.h"

namespace vesk::tool {

// Written by the workers, read by the bar. Totals are known before the work starts.
struct Progress {
  std::uint64_t files_total = 0;
  std::uint64_t bytes_total = 0;
  std::atomic<std::uint64_t> files_done{0};
  std::atomic<std::uint64_t> bytes_done{0};
};

// The text of one bar: "[#####     ]  52%  1200/2304 files  340.1 MB/s", fitted to width.
std::string format_progress(std::uint64_t files_done, std::uint64_t files_total,
                            std::uint64_t bytes_done, std::uint64_t bytes_total, double seconds,
                            int width);

class ProgressBar {
public:
  ProgressBar(Console &console, const Progress &progress);
  ~ProgressBar(); // removes the bar
  ProgressBar(const ProgressBar &) = delete;
  ProgressBar &operator=(const ProgressBar &) = delete;

private:
  void run();
  Console &console_;
  const Progress &progress_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace vesk::tool
