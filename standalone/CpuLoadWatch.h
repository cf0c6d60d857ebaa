#pragma once

#include <optional>

// The CPU-load state behind the editor's warning images, with hysteresis: a warning from 75 %
// of the block time, an overload from 100 %, back to normal only below 70 %. Message thread only.
class CpuLoadWatch
{
public:
    enum State { normal = 0, warning = 1, overload = 2 };

    struct Displays
    {
        bool warning;
        bool overload;
    };

    // Takes one load reading (a fraction of the time available per block, clamped to 0..1);
    // gives the images to show when the state changed, nothing when it stayed.
    std::optional<Displays> update (double load) noexcept;

    State getState() const noexcept { return state; }

private:
    State state = normal;
};
