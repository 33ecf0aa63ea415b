#include "core/platform/large_list.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel::large_list {

namespace {

// The whole `unit`-aligned span inside [data, data + bytes).
struct LargeListSpan {
    std::uintptr_t first;
    std::uintptr_t last;
};
LargeListSpan largeListAlignedInside(void* data, std::size_t bytes, std::uintptr_t unit) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    return {(begin + unit - 1) / unit * unit, (begin + bytes) / unit * unit};
}

} // namespace

void tuneAllocator() {
#if defined(__GLIBC__)
    // A heap grows, and is trimmed back, in steps of this size instead of single pages. It also fixes the
    // threshold above which a block is mapped on its own at its default, 128 KiB.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < largeBytes) {
        return;
    }
    const auto span = largeListAlignedInside(data, bytes, largeBytes);
    if (span.first < span.last) {
        madvise(reinterpret_cast<void*>(span.first), span.last - span.first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

void discardPages(void* data, std::size_t bytes) {
#if defined(__linux__)
    if (bytes < largeBytes) {
        return;
    }
    // Whole pages inside the block only: the allocator keeps its own bookkeeping just outside it.
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto span = largeListAlignedInside(data, bytes, pageSize);
    // A discard takes the address-space lock shared, but a writer waiting on it holds up the window's
    // faults behind it: a few megabytes at a time.
    constexpr std::uintptr_t piece = std::uintptr_t(4) << 20;
    for (std::uintptr_t at = span.first; at < span.last; at += piece) {
        const std::uintptr_t length = span.last - at < piece ? span.last - at : piece;
        madvise(reinterpret_cast<void*>(at), length, MADV_DONTNEED);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace quorvel::large_list
