#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

// Window tables shared by every partial set and by the synthesis core, made once per
// (kind, size) and freed when the last holder gives its reference back. Kind 0, the symmetric
// Hann window, is the only kind that exists. Thread-safe; the tables are read-only once made.
class WindowCache
{
public:
    // The one cache of the program; it is never destroyed, so holders that outlive static
    // destruction order (a fallback tone colour, a synthesis core) can still release.
    static WindowCache& getInstance();

    WindowCache() = default;
    ~WindowCache();
    WindowCache (const WindowCache&) = delete;
    WindowCache& operator= (const WindowCache&) = delete;

    // One reference to the table of (kind, size), made on first use; null for a kind without a
    // window, a size of 0, or when memory runs out.
    const float* acquire (int32_t kind, uint32_t size);

    // Gives back one reference taken by acquire; the table is freed with the last one.
    void release (int32_t kind, uint32_t size);

    // References currently held on (kind, size).
    int32_t getReferenceCount (int32_t kind, uint32_t size) const;

private:
    struct Entry
    {
        float* window = nullptr;
        int32_t references = 0;
    };

    // std::pair orders by kind (signed) and then by size (unsigned).
    std::map<std::pair<int32_t, uint32_t>, Entry> entries;
    mutable std::mutex lock;
};
