/*
 * Decides whether a file is a complete 64-bit ELF shared object without handing it to the loader.
 * incomplete_shared_object opens the file, requires a regular file, reads the ELF header and
 * passes it to check_header with the file's size. Only if that passes does it read the program
 * header table and test each loadable segment's file range against the same size. The first
 * problem found, as text, ends the checks, and the descriptor is closed before returning.
 */
#include "elf_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vesk::host {
namespace {

using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;

// pread until count bytes are in or the file ends; false on an error or a short file.
bool read_exactly(int fd, void *into, std::size_t count, off_t at) {
  auto *bytes = static_cast<char *>(into);
  while (count != 0) {
    ssize_t got = pread(fd, bytes, count, at);
    if (got < 0 && errno == EINTR)
      continue;
    // A zero return means the file ended before count bytes arrived, so a short file fails here
    // instead of looping.
    if (got <= 0)
      return false;
    bytes += got, count -= static_cast<std::size_t>(got), at += got;
  }
  return true;
}

// a + b <= limit without overflow.
bool fits(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
  // Tested as b <= limit - a so the sum is never formed: limit 100, a 90, b 20 fails on 20 > 10.
  return a <= limit && b <= limit - a;
}

std::optional<std::string> check_header(const ElfHeader &header, std::uint64_t size) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "not an ELF file";
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN)
    return "not a 64-bit ELF shared object";
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0)
    return "ELF file without program headers";
  // e_phnum is widened to 64 bits before the multiply, so the table's byte size cannot wrap.
  if (!fits(header.e_phoff, std::uint64_t(header.e_phnum) * sizeof(ProgramHeader), size))
    return "truncated: its program headers end past its " + std::to_string(size) + " bytes";
  // The loader never reads the section headers, but they sit at the file's end: a file cut
  // anywhere loses them, even where its loadable segments survive.
  if (header.e_shoff != 0 &&
      !fits(header.e_shoff, std::uint64_t(header.e_shnum) * header.e_shentsize, size))
    return "truncated: its section headers end past its " + std::to_string(size) + " bytes";
  return std::nullopt;
}

} // namespace

std::optional<std::string> incomplete_shared_object(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::string("cannot open: ") + std::strerror(errno);
  struct stat info {};
  std::optional<std::string> problem;
  ElfHeader header{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    problem = "not a regular file";
  else if (!read_exactly(fd, &header, sizeof header, 0))
    problem = "truncated: too short for an ELF header";
  else
    problem = check_header(header, std::uint64_t(info.st_size));
  // Sized zero once a problem is known, so the read below is skipped and the loop has nothing to
  // visit.
  std::vector<ProgramHeader> segments(problem ? 0 : header.e_phnum);
  if (!problem && !read_exactly(fd, segments.data(), segments.size() * sizeof(ProgramHeader),
                                off_t(header.e_phoff)))
    problem = "cannot read its program headers";
  for (const ProgramHeader &segment : segments) {
    if (problem)
      break;
    // Only loadable segments are tested; an offset of 4096 with 8192 file bytes is reported as
    // ending at byte 12288.
    if (segment.p_type == PT_LOAD &&
        !fits(segment.p_offset, segment.p_filesz, std::uint64_t(info.st_size)))
      problem = "truncated: a segment ends at byte " +
                std::to_string(segment.p_offset + segment.p_filesz) + " of a file of " +
                std::to_string(info.st_size);
  }
  close(fd);
  return problem;
}

} // namespace vesk::host
