#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Allocates on boundaries of a cache line, for arrays read and written a whole line of vector
// lanes at a time: a vector that straddles two lines costs two accesses, and a store that does
// cannot be forwarded whole to the load of the same vector after it.
template <typename T>
struct AlignedAllocator
{
    static constexpr std::size_t alignment = 64;
    using value_type = T;

    AlignedAllocator() noexcept = default;
    template <typename U>
    AlignedAllocator (const AlignedAllocator<U>&) noexcept {}

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t (alignment))); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t (alignment)); }

    friend bool operator== (const AlignedAllocator&, const AlignedAllocator&) noexcept { return true; }
    friend bool operator!= (const AlignedAllocator&, const AlignedAllocator&) noexcept { return false; }
};

template <typename T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;
