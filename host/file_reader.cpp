#include "file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace vesk::host {
namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

Failure file_failure(const char *path, const std::string &reason) {
  return {VESK_ERROR_FILE, std::string(path) + ": " + reason};
}

// Reads until the buffer is full or the file ends; a short read is not the end. Returns the
// bytes read, or -1 with errno set.
std::int64_t read_fully(int fd, char *into, std::uint64_t room) {
  std::uint64_t got = 0;
  while (got < room) {
    ssize_t step = read(fd, into + got, std::min<std::uint64_t>(room - got, 1u << 30));
    if (step < 0 && errno == EINTR)
      continue;
    if (step < 0)
      return -1;
    if (step == 0)
      break;
    got += std::uint64_t(step);
  }
  return std::int64_t(got);
}

// Grows the buffer while the file keeps giving bytes: files of /proc report a size of 0.
std::optional<Failure> read_unknown_size(const char *path, int fd, FileBytes &bytes) {
  std::uint64_t capacity = 1 << 16;
  bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
  for (;;) {
    std::int64_t got = read_fully(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got < 0)
      return file_failure(path, std::string("cannot read: ") + std::strerror(errno));
    bytes.size += std::uint64_t(got);
    if (bytes.size < capacity)
      return std::nullopt;
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
    std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
    bytes.data = std::move(bigger);
    capacity *= 2;
  }
}

// One byte more than the size asks for, so that a file that grew is noticed too.
std::optional<Failure> read_known_size(const char *path, int fd, std::uint64_t size,
                                       FileBytes &bytes) {
  bytes.data = std::make_unique_for_overwrite<char[]>(size + 1);
  std::int64_t got = read_fully(fd, bytes.data.get(), size + 1);
  if (got < 0)
    return file_failure(path, std::string("cannot read: ") + std::strerror(errno));
  if (std::uint64_t(got) != size)
    return file_failure(path, "changed length while being read (" + std::to_string(size) +
                                  " bytes when opened, " + std::to_string(got) +
                                  (std::uint64_t(got) > size ? " or more" : "") + " read)");
  bytes.size = size;
  return std::nullopt;
}

std::optional<Failure> refuse_non_text(const char *path, const FileBytes &bytes) {
  if (bytes.size == 0)
    return Failure{VESK_ERROR_NOT_BEATMAP, std::string(path) + ": empty file"};
  std::string_view probe(bytes.data.get(), std::min(bytes.size, binary_probe_size));
  if (probe.find('\0') != std::string_view::npos)
    return Failure{VESK_ERROR_NOT_BEATMAP,
                   std::string(path) +
                       ": binary file (zero byte in the first 4 KiB), not a beatmap"};
  return std::nullopt;
}

} // namespace

std::optional<Failure> read_input_file(const char *path, FileBytes &bytes) {
  // O_NONBLOCK: opening a FIFO must not hang; it is refused below as not a regular file.
  FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0)
    return file_failure(path, errno == ENOENT
                                  ? std::string("no such file")
                                  : std::string("cannot open: ") + std::strerror(errno));
  struct stat info {};
  if (fstat(fd.get(), &info) != 0)
    return file_failure(path, std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode))
    return file_failure(path, "is a directory");
  if (!S_ISREG(info.st_mode))
    return file_failure(path, "not a regular file");
  std::optional<Failure> failure =
      info.st_size > 0 ? read_known_size(path, fd.get(), std::uint64_t(info.st_size), bytes)
                       : read_unknown_size(path, fd.get(), bytes);
  return failure ? failure : refuse_non_text(path, bytes);
}

} // namespace vesk::host
