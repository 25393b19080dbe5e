#pragma once

#include <atomic>
#include <cstddef>

namespace quellora::testing
{

// Counts the heap calls (allocations and frees) that the current thread makes while a
// ScopedAllocationWatch is alive. Backed by this binary's replacements of the global operator
// new and delete and, outside sanitizer builds, of malloc, calloc, realloc and free.
struct AllocationCounts
{
    long allocations = 0;
    long frees = 0;
};

AllocationCounts allocationCountsOfThisThread() noexcept;
bool mallocIsWatched() noexcept;

class ScopedAllocationWatch
{
public:
    ScopedAllocationWatch() noexcept;
    ~ScopedAllocationWatch();

    // Heap calls made by this thread since the watch began.
    AllocationCounts counts() const noexcept;

private:
    AllocationCounts start;
};

} // namespace quellora::testing
