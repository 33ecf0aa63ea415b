#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace quorvel {

// Lists of hundreds of megabytes (a search matching much of the venue). On this machine every change to the
// process's page tables can hold up its other threads, the window's among them: mapping such a list page by
// page, growing it by copying, or unmapping it at once stalls the window for tens of milliseconds. These
// helpers map large lists in huge pages, never grow them, and unmap them a few megabytes at a time. Call
// them off the window's thread.
namespace large_list {

// Call once at program start, before the first search. A list of hundreds of megabytes built on a worker
// thread grows that thread's allocator heap a page per call otherwise: tens of thousands of page-table
// changes per search, each of which holds up the window's thread.
void tuneAllocator();

// A block this large is mapped in huge pages and unmapped in pieces.
inline constexpr std::size_t largeBytes = std::size_t(1) << 21;

// Asks for the whole huge pages inside [data, data + bytes) to be mapped as such when first touched.
void adviseHugePages(void* data, std::size_t bytes);
// Returns the pages of [data, data + bytes) to the system a few megabytes at a time; the memory stays
// allocated and reads back as zeros.
void discardPages(void* data, std::size_t bytes);

template <class T> void reserve(std::vector<T>& list, std::size_t size) {
    list.reserve(size);
    adviseHugePages(list.data(), list.capacity() * sizeof(T));
}

// Destroys the list's elements, then frees its memory in short holds.
template <class T> void release(std::vector<T>&& list) {
    std::vector<T> owned = std::move(list);
    T* data = owned.data();
    const std::size_t bytes = owned.capacity() * sizeof(T);
    owned.clear();
    discardPages(data, bytes);
}

// Grows by whole chunks, so no element is moved and no large block is freed until `take` moves them, once,
// into a list of exactly their size.
template <class T> class Builder {
public:
    // Past a first small chunk, chunks of about `chunkBytes`: above the allocator's largest threshold, so
    // each comes mapped on its own and goes back whole.
    explicit Builder(std::size_t chunkBytes = std::size_t(40) << 20)
        : _largeChunk(chunkBytes / sizeof(T) + 1) {}
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    ~Builder() { clear(); }

    void push_back(T&& value) {
        if (_chunks.empty() || _chunks.back().size() == _chunks.back().capacity()) {
            // A first small chunk for the usual few rows; large ones past it.
            reserve(_chunks.emplace_back(), _chunks.size() == 1 ? firstChunk : _largeChunk);
        }
        _chunks.back().push_back(std::move(value));
        ++_size;
    }
    std::size_t size() const { return _size; }
    void clear() {
        for (auto& chunk : _chunks) {
            release(std::move(chunk));
        }
        _chunks.clear();
        _size = 0;
    }
    std::vector<T> take() {
        if (_chunks.size() == 1) {
            std::vector<T> list = std::move(_chunks.front());
            _chunks.clear();
            _size = 0;
            return list;
        }
        std::vector<T> list;
        reserve(list, _size);
        for (auto& chunk : _chunks) {
            for (auto& value : chunk) {
                list.push_back(std::move(value));
            }
            release(std::move(chunk));
        }
        _chunks.clear();
        _size = 0;
        return list;
    }

private:
    static constexpr std::size_t firstChunk = 256;
    std::size_t _largeChunk;
    std::vector<std::vector<T>> _chunks;
    std::size_t _size = 0;
};

// The two lists joined, built without growing either.
template <class T> std::vector<T> join(std::vector<T>&& first, std::vector<T>&& second) {
    std::vector<T> joined;
    reserve(joined, first.size() + second.size());
    for (auto* part : {&first, &second}) {
        for (auto& value : *part) {
            joined.push_back(std::move(value));
        }
        release(std::move(*part));
    }
    return joined;
}

} // namespace large_list
} // namespace quorvel
