/*
 * Writes the tool's lines to standard error under one mutex, so a message erases the unfinished
 * status line, prints itself with a newline, then redraws the status line below it.
 */
#include "console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "utf8_text.h"

namespace vesk::tool {

void print_error_line(std::string_view line) {
  std::string printable = to_terminal_text(line);
  std::fprintf(stderr, "%s\n", printable.c_str());
}

void Console::message(std::string_view line) {
  std::lock_guard lock(mutex_);
  // The status line has no newline, so without this erase the message would continue on the same
  // line after the bar's text.
  erase_status();
  print_error_line(line);
  if (!status_.empty())
    std::fputs(status_.c_str(), stderr);
  std::fflush(stderr);
}

void Console::status(std::string_view line) {
  std::lock_guard lock(mutex_);
  erase_status();
  // An empty line stores an empty status, so nothing is drawn now and the next erase_status does
  // nothing.
  status_ = line;
  std::fputs(status_.c_str(), stderr);
  std::fflush(stderr);
}

void Console::erase_status() {
  // "\r" returns to column 0 and ESC [K clears to the end of the line; with no status shown there
  // is nothing to clear.
  if (!status_.empty())
    std::fputs("\r\033[K", stderr);
}

bool interactive_terminal() { return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO); }

int terminal_width() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  // Reached when standard error is not a terminal (ioctl fails) or the terminal reports 0 columns.
  return 80;
}

} // namespace vesk::tool
