/*
 * Replaces the binary's global heap functions so that a test can count the heap calls its own
 * thread makes. Operator new and delete and, where malloc is watched, the C functions note a call
 * in thread-local totals and then pass it on to the C library. A ScopedAllocationWatch raises the
 * thread's depth, which turns counting on, and reports the totals as a difference from those it
 * saved. Create, read and destroy a watch on one thread, since depth and totals are kept per
 * thread.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// The sanitizers bring their own malloc; there only operator new and delete are counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELLORA_WATCH_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELLORA_WATCH_MALLOC 0
#endif
#endif
#ifndef QUELLORA_WATCH_MALLOC
#define QUELLORA_WATCH_MALLOC 1
#endif

namespace
{

// Plain thread-locals with constant initialisation: reading them never allocates.
thread_local int watchDepth = 0;
// Grows only while a watch is open and is never reset; a watch subtracts its starting value
// instead, so nested watches do not disturb each other.
thread_local long allocationCount = 0;
thread_local long freeCount = 0;
thread_local bool insideCounter = false;

inline void noteAllocation() noexcept
{
    if (watchDepth > 0 && !insideCounter)
        ++allocationCount;
}

inline void noteFree(const void* pointer) noexcept
{
    if (pointer != nullptr && watchDepth > 0 && !insideCounter)
        ++freeCount;
}

} // namespace

#if QUELLORA_WATCH_MALLOC
extern "C"
{
    // glibc's own entry points. The replacements below must call these, since calling malloc by
    // name would lead back into themselves.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void __libc_free(void*);
    void* __libc_memalign(size_t, size_t);

    // Every C allocation of the process passes here: JUCE's and the standard library's included.
    void* malloc(size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, size_t size)
    {
        // Counts as one allocation and no free, even when the block moves.
        noteAllocation();
        return __libc_realloc(pointer, size);
    }

    // Aligned C allocations, as SIMD libraries make them.
    int posix_memalign(void** pointer, size_t alignment, size_t size)
    {
        noteAllocation();
        // A refused alignment is reported by the return value and leaves *pointer untouched. With
        // 8-byte pointers, 12 fails as no multiple of 8 and 24 as no power of two.
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* memory = __libc_memalign(alignment, size);
        if (memory == nullptr)
            return ENOMEM;
        *pointer = memory;
        return 0;
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* memalign(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void free(void* pointer)
    {
        noteFree(pointer);
        __libc_free(pointer);
    }
}
#endif

namespace
{

void* allocateOrThrow(std::size_t size)
{
    noteAllocation();
    // The old value is put back, not false, so a nested call keeps the outer setting. This happens
    // before the throw, or the thread would stop counting after a failed allocation.
    const bool wasInside = insideCounter;
    insideCounter = true; // malloc below is the same allocation, not a second one
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    void* pointer = std::malloc(size == 0 ? 1 : size);
    insideCounter = wasInside;
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

std::size_t alignmentOf(std::align_val_t alignment) noexcept
{
    // With 8-byte pointers, 4 becomes 8 and 32 stays 32.
    return static_cast<std::size_t>(alignment) < sizeof(void*) ? sizeof(void*)
                                                               : static_cast<std::size_t>(alignment);
}

// Serves the aligned forms of delete too, because memory from aligned_alloc is also given back
// with free.
void release(void* pointer) noexcept
{
    noteFree(pointer);
    const bool wasInside = insideCounter;
    insideCounter = true;
    std::free(pointer);
    insideCounter = wasInside;
}

} // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateOrThrow(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const bool wasInside = insideCounter;
    insideCounter = true;
    const auto align = alignmentOf(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc wants: 100 bytes at
    // 32 become (100 + 31) / 32 * 32 = 128.
    void* pointer = std::aligned_alloc(align, (size + align - 1) / align * align);
    insideCounter = wasInside;
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* pointer, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept
{
    release(pointer);
}
void operator delete(void* pointer) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    release(pointer);
}

namespace quellora::testing
{

AllocationCounts allocationCountsOfThisThread() noexcept
{
    return {allocationCount, freeCount};
}

bool mallocIsWatched() noexcept
{
    return QUELLORA_WATCH_MALLOC != 0;
}

ScopedAllocationWatch::ScopedAllocationWatch() noexcept : start(allocationCountsOfThisThread())
{
    ++watchDepth;
}

ScopedAllocationWatch::~ScopedAllocationWatch()
{
    // With nested watches, counting goes on until the outermost one ends.
    --watchDepth;
}

AllocationCounts ScopedAllocationWatch::counts() const noexcept
{
    const auto now = allocationCountsOfThisThread();
    return {now.allocations - start.allocations, now.frees - start.frees};
}

} // namespace quellora::testing
