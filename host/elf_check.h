// Refuses an engine file that the dynamic loader would fault on: the loader maps each segment
// of a shared object without checking it against the file's length, and touching a page past
// the end of a truncated file raises SIGBUS inside dlopen.
#pragma once

#include <optional>
#include <string>

namespace vesk::host {

// Why the file at path is not a complete ELF shared object of this machine's class, or nothing
// when every segment and the program header table lie within the file.
std::optional<std::string> incomplete_shared_object(const std::string &path);

} // namespace vesk::host
