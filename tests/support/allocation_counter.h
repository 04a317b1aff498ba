#pragma once
// Counts every call of the global operator new in the program that includes this header (in
// exactly one source file: it replaces the global allocation functions). Benchmarks and tests
// read `AllocationCount()` (every thread) or `ThisThreadAllocationCount()` (the game loop's
// own, leaving out worker threads) before and after the frames they watch.
#include <atomic>
#include <cstdlib>
#include <new>

namespace vt::test {
inline std::atomic<long> gAllocations{0};
inline thread_local long tAllocations = 0;
inline long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
inline long ThisThreadAllocationCount() { return tAllocations; }
inline void CountAllocation() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  ++tAllocations;
}
}  // namespace vt::test

// The pairs below match (malloc/free); the compiler cannot see that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  vt::test::CountAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  vt::test::CountAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  vt::test::CountAllocation();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  vt::test::CountAllocation();
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
