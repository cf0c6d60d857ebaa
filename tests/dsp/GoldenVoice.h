#pragma once

#include "engine/dsp/RandomGenerator.h"
#include "engine/tonecolor/ZoneNode.h"

#include <array>
#include <vector>

struct PartialSet;

// A slow double-precision voice block written directly from the formulas, with a direct DFT in
// place of the FFT: the reference the fast synthesis is checked against. Test-only.
class GoldenVoice
{
public:
    struct Parameters
    {
        std::array<float, 3> weights;
        float dissonance, jitter, spread;
    };

    explicit GoldenVoice (const ZoneSourceList& sources);

    // The next 512 samples at frequency (Hz).
    std::vector<double> renderBlock (double frequency, const Parameters& p);

private:
    struct Frame
    {
        std::vector<double> amplitude, phase, omega, bin;
        double fundamental = 0.0;
        size_t size() const { return amplitude.size(); }
    };
    struct Cursor
    {
        const PartialSet* set;
        double position;
        bool looping = true, backwards = false;
    };

    Frame interpolate (const Cursor& c) const;
    void advance (Cursor& c) const;
    static Frame merge (const std::vector<std::pair<Frame, double>>& entries);
    void dissonate (Frame& f, double amount);
    void place (const Frame& f, double jitter, float spread);
    std::vector<double> grain() const;

    ZoneSourceList sources;
    std::vector<Cursor> cursors;
    std::vector<double> runningPhases;
    size_t seeded = 0;
    std::vector<double> binAmplitude, binPhase;
    std::vector<double> overlap;
    std::vector<double> detuneTable, cosTable, window;
    RandomGenerator generator;
};
