/*
 * Steps through three load states with thresholds that depend on the current one, and reports only
 * the changes.
 */
#include "standalone/CpuLoadWatch.h"

#include <algorithm>

std::optional<CpuLoadWatch::Displays> CpuLoadWatch::update (double load) noexcept
{
    const auto x = std::clamp (load, 0.0, 1.0);
    auto next = state;

    switch (state)
    {
        case normal:   next = x >= 1.0 ? overload : (x >= 0.75 ? warning : normal); break;
        case warning:  next = x >= 1.0 ? overload : (x < 0.7 ? normal : warning); break;
        // A reading of 0.97 keeps an overload, though from normal it gives only a warning.
        case overload: next = x < 0.7 ? normal : (x < 0.95 ? warning : overload); break;
    }

    if (next == state)
        return std::nullopt;

    state = next;
    return Displays { state == warning, state == overload };
}
