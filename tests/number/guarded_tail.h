// One reusable page whose last byte is followed by an unreadable page: place() copies a text
// against the guard, so a generated input costs a copy instead of two system calls.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vesk::test {

class GuardedTail {
public:
  GuardedTail() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void *mapping =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
      std::abort();
    mapping_ = static_cast<char *>(mapping);
    if (mprotect(mapping_ + page_, page_, PROT_NONE) != 0)
      std::abort();
  }
  GuardedTail(const GuardedTail &) = delete;
  GuardedTail &operator=(const GuardedTail &) = delete;
  ~GuardedTail() { munmap(mapping_, 2 * page_); }

  // The text's copy, ending right before the guard page (texts longer than a page abort).
  std::string_view place(std::string_view text) {
    if (text.size() > page_)
      std::abort();
    char *start = mapping_ + page_ - text.size();
    if (!text.empty())
      std::memcpy(start, text.data(), text.size());
    return {start, text.size()};
  }

private:
  std::size_t page_;
  char *mapping_ = nullptr;
};

} // namespace vesk::test
