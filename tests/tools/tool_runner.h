// Runs the built vesk binary and collects what it printed and how it exited.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char **environ;

// Without the tool (VESK_BUILD_TOOLS=OFF, or an architecture without the AVX2 engine) the tests
// still build, and skip.
#ifndef VESK_TOOL_PATH
#define VESK_TOOL_PATH ""
#define VESK_TOOL_FIXTURES ""
#define VESK_ENGINE_LIBRARY_PATH ""
#define VESK_LYING_ENGINE_PATH ""
#define VESK_PROJECT_VERSION ""
#endif

namespace vesk::test {

class ToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::string(VESK_TOOL_PATH).empty())
      GTEST_SKIP() << "built without the vesk tool";
  }
};

struct ToolResult {
  int status = -1;           // exit status, or -1 when the tool did not exit normally (a crash)
  long max_resident_kib = 0; // the tool's peak memory
  std::string out;
  std::string err;
};

inline std::string read_text_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text_file(const std::filesystem::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh directory per test, removed afterwards.
class ScratchDirectory {
public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vesk-tool-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// How the tool is started, beyond its arguments.
struct Launch {
  std::vector<std::string> environment = {}; // "NAME=value" entries added to this process's
  std::string standard_input = "/dev/null";
  std::string standard_output = {};    // empty: a scratch file, read back into ToolResult::out
  std::uint64_t address_space_kib = 0; // nonzero: started through the shell's ulimit -v
};

// Standard output and error go to files, so neither pipe can fill up and block the tool.
inline ToolResult run_tool(const std::vector<std::string> &arguments, const Launch &launch) {
  ScratchDirectory scratch;
  std::string out_path =
      launch.standard_output.empty() ? (scratch / "out").string() : launch.standard_output;
  std::string err_path = (scratch / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, launch.standard_input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<std::string> all;
  if (launch.address_space_kib != 0)
    all = {"/bin/sh", "-c",
           "ulimit -v " + std::to_string(launch.address_space_kib) + " && exec \"$0\" \"$@\""};
  all.push_back(VESK_TOOL_PATH);
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &argument : all)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment_text = launch.environment;
  std::vector<char *> environment;
  for (std::string &entry : environment_text)
    environment.push_back(entry.data());
  for (char **entry = environ; *entry != nullptr; ++entry)
    environment.push_back(*entry);
  environment.push_back(nullptr);
  pid_t pid = 0;
  ToolResult result;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0) {
    int wait_status = 0;
    rusage usage{};
    wait4(pid, &wait_status, 0, &usage);
    result.max_resident_kib = usage.ru_maxrss;
    if (WIFEXITED(wait_status))
      result.status = WEXITSTATUS(wait_status);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (launch.standard_output.empty())
    result.out = read_text_file(out_path);
  result.err = read_text_file(err_path);
  return result;
}

inline ToolResult run_tool(const std::vector<std::string> &arguments,
                           const std::vector<std::string> &extra_environment = {}) {
  return run_tool(arguments, Launch{.environment = extra_environment});
}

inline std::filesystem::path fixture(const std::string &name) {
  return std::filesystem::path(VESK_TOOL_FIXTURES) / name;
}

} // namespace vesk::test
