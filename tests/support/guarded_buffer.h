// Places test input so that its last byte is directly followed by an unreadable page: a read
// past the end of the input crashes the test instead of passing silently.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vesk::test {

class GuardedBuffer {
public:
  explicit GuardedBuffer(std::string_view text) : size_(text.size()) {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t data_pages = (size_ + page - 1) / page;
    mapping_size_ = (data_pages + 1) * page;
    void *mapping =
        mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
      std::abort();
    mapping_ = static_cast<char *>(mapping);
    char *guard = mapping_ + data_pages * page;
    if (mprotect(guard, page, PROT_NONE) != 0)
      std::abort();
    data_ = guard - size_;
    if (size_ != 0)
      std::memcpy(data_, text.data(), size_);
  }
  GuardedBuffer(const GuardedBuffer &) = delete;
  GuardedBuffer &operator=(const GuardedBuffer &) = delete;
  ~GuardedBuffer() { munmap(mapping_, mapping_size_); }

  const char *data() const { return data_; }
  const char *end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

private:
  char *mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  char *data_ = nullptr;
  std::size_t size_ = 0;
};

} // namespace vesk::test
