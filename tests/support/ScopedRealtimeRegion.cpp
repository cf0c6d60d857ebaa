#include "ScopedRealtimeRegion.h"

extern "C"
{
    void __rtsan_init();
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
}

namespace
{
    // Before main: the runtime must be up before the first region, and initialising it inside
    // one would itself allocate.
    const bool initialised = (__rtsan_init(), true);
}

ScopedRealtimeRegion::ScopedRealtimeRegion() noexcept
{
    (void) initialised;
    __rtsan_realtime_enter();
}

ScopedRealtimeRegion::~ScopedRealtimeRegion()
{
    __rtsan_realtime_exit();
}
