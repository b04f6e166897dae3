// parse_beatmap allocates nothing and uses a small stack whose depth does not grow with the
// input. The allocation functions of this executable are replaced by counting wrappers around
// the C library's own; the stack is measured on a thread whose stack is painted beforehand.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "corpus_generator.h"
#include "support/guarded_buffer.h"
#include "support/implementations.h"
#include "support/parse_target.h"
#include "vesk/engine.h"

// The sanitizers bring their own allocator and their own stack layout: counting wrappers would
// replace theirs, and their frames carry red zones. Both checks run only in plain builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VESK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VESK_SANITIZED 1
#endif
#endif
#ifndef VESK_SANITIZED
#define VESK_SANITIZED 0
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocation_calls{0};

[[maybe_unused]] void note_allocation() {
  if (counting.load(std::memory_order_relaxed))
    allocation_calls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if !VESK_SANITIZED
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t size) {
  note_allocation();
  return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) {
  note_allocation();
  return __libc_calloc(count, size);
}
void *realloc(void *pointer, std::size_t size) {
  note_allocation();
  return __libc_realloc(pointer, size);
}
void free(void *pointer) { __libc_free(pointer); }
}

void *operator new(std::size_t size) {
  note_allocation();
  if (void *p = __libc_malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  note_allocation();
  return __libc_malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept {
  return operator new(size, tag);
}
void *operator new(std::size_t size, std::align_val_t align) {
  note_allocation();
  if (void *p = __libc_memalign(static_cast<std::size_t>(align), size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void *p) noexcept { __libc_free(p); }
void operator delete[](void *p) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void *p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
#endif

namespace {

using vesk::test::GuardedBuffer;
using vesk::test::ParseTarget;

using ParseFunction = void (*)(const char *, std::uint64_t, BeatmapRecord *, std::uint64_t);

// Inputs from small to huge, then the adversarial shapes.
struct Input {
  std::string name;
  std::string text;
};

std::vector<Input> small_inputs() {
  std::vector<Input> inputs;
  vesk::corpus::GenerateOptions options;
  options.scale = 0.02;
  for (auto kind : vesk::corpus::all_map_kinds)
    for (std::uint64_t seed = 1; seed <= 3; ++seed)
      inputs.push_back({std::string(vesk::corpus::map_kind_name(kind)) + " small",
                        vesk::corpus::generate_map(kind, seed, options).text});
  inputs.push_back({"empty", ""});
  inputs.push_back({"header only", "[HitObjects]"});
  return inputs;
}

std::vector<Input> large_inputs() {
  std::vector<Input> inputs;
  for (auto kind : vesk::corpus::all_map_kinds)
    inputs.push_back({std::string(vesk::corpus::map_kind_name(kind)) + " full size",
                      vesk::corpus::generate_map(kind, 9).text});
  inputs.push_back({"2 MB lines", vesk::corpus::make_long_line_map(2 << 20)});
  inputs.push_back({"empty lines", vesk::corpus::make_empty_lines_map(1000000)});
  inputs.push_back({"bracket lines", vesk::corpus::make_bracket_lines_map(200000, false)});
  inputs.push_back(
      {"bracket lines, unknown section", vesk::corpus::make_bracket_lines_map(200000, true)});
  inputs.push_back({"long slider", vesk::corpus::make_long_slider_map(100000)});
  return inputs;
}

// Room for every element of the generated maps; the adversarial inputs fill their arrays,
// which is one more path to run.
ParseTarget make_target(const std::string &text) {
  vesk::test::Capacities caps = vesk::test::capacities_for(text);
  for (std::uint64_t *c = &caps.breaks; c <= &caps.velocity_presets; ++c)
    *c = std::min<std::uint64_t>(*c, 40000);
  return ParseTarget(caps, vesk::test::typical_preset());
}

TEST(NoAllocation, ParseAllocatesNothing) {
  if (VESK_SANITIZED)
    GTEST_SKIP() << "the sanitizer's allocator stays in place";
  std::vector<Input> inputs = small_inputs();
  for (Input &input : large_inputs())
    inputs.push_back(std::move(input));
  for (const Input &input : inputs) {
    GuardedBuffer buffer(input.text);
    for (const vesk::Implementation *implementation : vesk::available_implementations()) {
      ParseFunction parse = implementation->parse_beatmap;
      for (std::uint64_t mask : {VESK_SECTION_ALL, VESK_SECTION_HIT_OBJECTS, 0ull}) {
        ParseTarget target = make_target(input.text);
        allocation_calls = 0;
        counting = true;
        parse(buffer.data(), buffer.size(), &target.record, mask);
        counting = false;
        EXPECT_EQ(allocation_calls.load(), 0)
            << implementation->name << ": " << input.name << ", mask " << mask;
      }
    }
  }
}

// The counting wrappers do see allocations: without this the test above could pass vacuously.
TEST(NoAllocation, WrappersCountAllocations) {
  if (VESK_SANITIZED)
    GTEST_SKIP() << "the sanitizer's allocator stays in place";
  allocation_calls = 0;
  counting = true;
  void *volatile p = std::malloc(16);
  std::free(p);
  auto *q = new std::string(100, 'x');
  delete q;
  counting = false;
  EXPECT_GE(allocation_calls.load(), 3);
}

// Runs one parse on a thread with a painted stack of known size and returns how many bytes
// below the thread function's own frame were written.
constexpr std::size_t thread_stack_size = 1 << 20;
constexpr unsigned char paint = 0xE7;

struct StackProbe {
  ParseFunction parse;
  const GuardedBuffer *input;
  BeatmapRecord *record;
  std::uint64_t mask;
  std::uintptr_t frame = 0;
};

void *run_probe(void *argument) {
  auto *probe = static_cast<StackProbe *>(argument);
  volatile char marker = 0;
  probe->frame = reinterpret_cast<std::uintptr_t>(&marker);
  ParseFunction volatile parse = probe->parse;
  parse(probe->input->data(), probe->input->size(), probe->record, probe->mask);
  return nullptr;
}

std::size_t measure_stack_depth(ParseFunction parse, const GuardedBuffer &input,
                                BeatmapRecord &record, std::uint64_t mask) {
  void *stack =
      mmap(nullptr, thread_stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED)
    std::abort();
  std::memset(stack, paint, thread_stack_size);
  StackProbe probe{parse, &input, &record, mask};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, thread_stack_size);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, &run_probe, &probe) != 0)
    std::abort();
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  // The stack grows down: the lowest byte that lost its paint is the high-water mark.
  auto *bytes = static_cast<unsigned char *>(stack);
  std::size_t lowest = 0;
  while (lowest < thread_stack_size && bytes[lowest] == paint)
    ++lowest;
  munmap(stack, thread_stack_size);
  std::uintptr_t high_water = reinterpret_cast<std::uintptr_t>(stack) + lowest;
  return probe.frame > high_water ? probe.frame - high_water : 0;
}

constexpr std::size_t stack_bound = 16 * 1024;
// Paths differ in depth; input size must not. Large inputs may exceed the deepest small input
// only by this much (alignment and the odd spilled register).
constexpr std::size_t depth_slack = 512;

std::size_t deepest(const std::vector<Input> &inputs, ParseFunction parse, std::string &which) {
  std::size_t deepest = 0;
  for (const Input &input : inputs) {
    GuardedBuffer buffer(input.text);
    for (std::uint64_t mask : {VESK_SECTION_ALL, VESK_SECTION_HIT_OBJECTS}) {
      ParseTarget target = make_target(input.text);
      std::size_t depth = measure_stack_depth(parse, buffer, target.record, mask);
      EXPECT_LT(depth, stack_bound) << input.name;
      if (depth > deepest) {
        deepest = depth;
        which = input.name;
      }
    }
  }
  return deepest;
}

TEST(BoundedStack, DepthIsSmallAndIndependentOfTheInput) {
  if (VESK_SANITIZED)
    GTEST_SKIP() << "sanitizer frames carry red zones";
  std::vector<Input> small = small_inputs(), large = large_inputs();
  for (const vesk::Implementation *implementation : vesk::available_implementations()) {
    ParseFunction parse = implementation->parse_beatmap;
    std::string small_name, large_name;
    std::size_t small_depth = deepest(small, parse, small_name);
    std::size_t large_depth = deepest(large, parse, large_name);
    EXPECT_GT(small_depth, 0u) << "the probe saw no stack use at all";
    EXPECT_LE(large_depth, small_depth + depth_slack)
        << implementation->name << ": deepest large input: " << large_name << " (" << large_depth
        << " bytes); deepest small input: " << small_name << " (" << small_depth << " bytes)";
    RecordProperty(std::string(implementation->name) + "_stack_bytes",
                   static_cast<int>(large_depth > small_depth ? large_depth : small_depth));
  }
}

} // namespace
