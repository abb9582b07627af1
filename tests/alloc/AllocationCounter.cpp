/*
 * Replaces the global new and delete operators with versions that count allocations and pass them
 * on to the C heap. All forms of new meet in Allocate, which raises one process-wide counter and,
 * while tracing is on, writes the stack to stderr. Frees are not subtracted, so the count only
 * grows, and direct malloc calls do not show in it.
 */
#include "tests/alloc/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Relaxed order is enough throughout, as the counter guards no other data. Being
// constant-initialised, it is ready for allocations made before main.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_trace{false};
// Kept per thread, so that one thread's trace does not silence another's.
thread_local bool t_tracing = false;

// Writes the caller's stack to stderr (raw addresses with their objects; addr2line resolves them).
void TraceAllocation(std::size_t size) noexcept {
  if (t_tracing) return;  // backtrace may allocate on its first use
  t_tracing = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  // A stack buffer and a bare write keep the tracer itself away from operator new.
  char line[64];
  const int len = snprintf(line, sizeof line, "allocation of %zu bytes:\n", size);
  if (len > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(len));
  // This variant writes straight to the descriptor, where backtrace_symbols would malloc its
  // result.
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
  t_tracing = false;
}

void* Allocate(std::size_t size, std::size_t alignment = 0) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_trace.load(std::memory_order_relaxed)) TraceAllocation(size);
  // malloc(0) may return null, which AllocateOrThrow would take for a failure.
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
  // become 163 / 64 * 64 = 128.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}
}  // namespace

long Korvane::Testing::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
void Korvane::Testing::SetAllocationTrace(bool on) { g_trace.store(on, std::memory_order_relaxed); }

// Every form, so that no allocation bypasses the count and every pair meets its own kind.
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
// free accepts memory from both malloc and aligned_alloc, so every delete form can share it and
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
