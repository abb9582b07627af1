#pragma once
// Heap allocations of the binary that links AllocationCounter.cpp, which replaces every form of
// the global operator new. Linked into the allocation tests and the benchmarks only.
namespace Korvane::Testing {

// Allocations made by this process so far.
long AllocationCount();

// While on, every allocation writes its stack to stderr: for finding where a steady frame
// still allocates (the battle bench turns it on after warm-up when KORVANE_ALLOC_TRACE is set).
void SetAllocationTrace(bool on);

// Allocations made while the scope is open.
class CountAllocations {
 public:
  CountAllocations() : start_(AllocationCount()) {}
  long count() const { return AllocationCount() - start_; }

 private:
  long start_;
};

}  // namespace Korvane::Testing
