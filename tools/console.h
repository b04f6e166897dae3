// Standard error shared by the workers' messages and the progress bar: a message never lands
// in the middle of the bar, and the bar is drawn again below it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace vesk::tool {

class Console {
public:
  // One line; the newline is added. File names in it may hold any byte: control bytes and
  // escape sequences are escaped (to_terminal_text), never sent to the terminal raw.
  void message(std::string_view line);
  // Replaces the status line at the bottom (no newline); empty removes it.
  void status(std::string_view line);

private:
  void erase_status();
  std::mutex mutex_;
  std::string status_;
};

// One line on standard error, escaped as Console::message does, for the parts of the tool that
// draw no progress bar.
void print_error_line(std::string_view line);

// Whether standard output and standard error both go to a terminal: only then is a progress
// bar drawn, so that redirected output and logs stay clean.
bool interactive_terminal();

// Width of the terminal on standard error, 80 when unknown.
int terminal_width();

} // namespace vesk::tool
