/*
 * Opens one path and refuses anything but a non-empty regular file. It maps the file read-only and
 * rejects it as binary when a zero byte appears in its first binary_probe_size bytes. Each failure
 * throws InputError with the path in front of the reason. The FileDescriptor guard closes the
 * descriptor on every exit, and the mapping stays usable after that close; the destructor unmaps
 * it.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vesk::tool {
namespace {

[[noreturn]] void fail(const std::string &path, const std::string &reason) {
  throw InputError(path + ": " + reason);
}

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

} // namespace

InputFile::InputFile(const std::string &path) {
  // O_NONBLOCK: opening a FIFO must not hang the tool; it is refused below as not a regular file.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    // errno is read right after open, before any other call can overwrite it.
    if (errno == ENOENT)
      fail(path, "no such file");
    fail(path, std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0)
    fail(path, std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode))
    fail(path, "is a directory");
  if (!S_ISREG(info.st_mode))
    fail(path, "not a regular file");
  // Also needed because mmap refuses a length of 0.
  if (info.st_size == 0)
    fail(path, "empty file");
  size_ = static_cast<std::size_t>(info.st_size);
  // MAP_POPULATE: one call maps every page, instead of a page fault every few pages.
  void *mapping = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (mapping == MAP_FAILED)
    fail(path, std::string("cannot read: ") + std::strerror(errno));
  data_ = static_cast<const char *>(mapping);
  // A file shorter than 4096 bytes is probed whole; for a 100-byte file the probe is all 100
  // bytes.
  std::string_view probe(data_, std::min(size_, binary_probe_size));
  if (probe.find('\0') != std::string_view::npos) {
    // The constructor is about to throw, so the destructor will not run; the mapping must be
    // released here.
    munmap(mapping, size_);
    fail(path, "binary file (zero byte in the first 4 KiB), not a beatmap");
  }
}

InputFile::~InputFile() { munmap(const_cast<char *>(data_), size_); }

} // namespace vesk::tool
