// A bounded queue from one producer to several workers: the producer waits when it is full,
// so the memory the queue holds never depends on how many items are still to come.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace vesk::tool {

template <typename Item> class WorkQueue {
public:
  explicit WorkQueue(std::size_t limit) : limit_(limit) {}

  void push(Item item) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [this] { return items_.size() < limit_; });
    items_.push_back(std::move(item));
    not_empty_.notify_one();
  }

  // Empty once the queue is closed and drained.
  std::optional<Item> pop() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [this] { return !items_.empty() || closed_; });
    if (items_.empty())
      return std::nullopt;
    Item item = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_one();
    return item;
  }

  // Closing again does nothing, so every path out of a run may close.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    not_empty_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable not_full_, not_empty_;
  std::deque<Item> items_;
  std::size_t limit_;
  bool closed_ = false;
};

} // namespace vesk::tool
