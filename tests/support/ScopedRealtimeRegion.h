#pragma once

// Marks the current thread as real-time for the object's lifetime: inside, the real-time
// sanitizer linked into the test reports and aborts on any allocation, lock, blocking call or
// I/O. Link vandrell_realtime_check to get it.
class ScopedRealtimeRegion
{
public:
    ScopedRealtimeRegion() noexcept;
    ~ScopedRealtimeRegion();
    ScopedRealtimeRegion (const ScopedRealtimeRegion&) = delete;
    ScopedRealtimeRegion& operator= (const ScopedRealtimeRegion&) = delete;
};
