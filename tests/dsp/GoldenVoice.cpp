/*
 * Renders one voice in blocks of 512 samples by overlap-adding windowed inverse transforms, with
 * the sums written out in full. For each block a frame is read at the cursor of each source that
 * has weight and tuned to the requested frequency; the frames are merged, their phases are carried
 * on and detuned, and the partials are put into bins, which grain() turns into 2048 samples.
 * Cursors, running phases, the overlap tail and the random generator carry over between blocks, so
 * the output depends on the order of the calls and on the number of random draws.
 */
#include "GoldenVoice.h"

#include "engine/tonecolor/PartialSet.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int N = 8192, W = 2048, H = 512, bins = N / 2 + 1;
    constexpr double rate = 44100.0;
    constexpr double floorAmplitude = 1.5258e-05;
}

GoldenVoice::GoldenVoice (const ZoneSourceList& list)
    : sources (list), runningPhases (bins, 0.0), binAmplitude (bins, 0.0), binPhase (bins, 0.0),
      overlap (W - H, 0.0), detuneTable (bins, 0.0), cosTable (N), window (W)
{
    // Cursor k belongs to source k, a pairing renderBlock() relies on. A start frame past the end
    // is pulled back to the last frame.
    for (const ZoneSource& s : sources)
        cursors.push_back ({ s.partialSet, double (std::min (s.partialSet->startFrame, s.partialSet->frameCount - 1)) });
    RandomGenerator table (16242);
    // Entry 0 keeps its 0.0, so dissonance leaves the first partial in tune.
    for (int k = 1; k < bins; ++k)
        detuneTable[size_t (k)] = 2.0 * (table.next() / 32767.0) - 1.0;
    for (int m = 0; m < N; ++m)
        cosTable[size_t (m)] = std::cos (2.0 * M_PI * m / N);
    for (int j = 0; j < W; ++j)
        window[size_t (j)] = 0.5 * (1.0 - std::cos (2.0 * M_PI * j / (W - 1)));
}

GoldenVoice::Frame GoldenVoice::interpolate (const Cursor& c) const
{
    const PartialSet& s = *c.set;
    const auto i = size_t (c.position);
    const double d = c.position - double (i);
    const SpectralBuffer& a = s.frames[i];
    // On the last frame i + 1 would run past the end, so frame 0 stands in. advance() clamps the
    // position to frameCount - 1, where d is 0 and b has no weight.
    const SpectralBuffer& b = s.frames[i + 1 < s.frameCount ? i + 1 : 0];
    const double ga = double (a.setGain) * a.frameGain, gb = double (b.setGain) * b.frameGain;
    const double g = (1 - d) * ga + d * gb;
    Frame f;
    f.fundamental = (1 - d) * a.fundamental + d * b.fundamental;
    // The earlier frame sets the count: partials that only b has stay out until the cursor reaches
    // b.
    for (size_t n = 0; n < a.count; ++n)
    {
        // A partial the next frame lacks fades toward silence at this frame's frequency.
        const bool shared = d != 0.0 && n < b.count;
        auto mix = [&] (double x, double y) { return shared ? (1 - d) * x + d * y : x; };
        const double amplitude = shared ? (1 - d) * a.amplitude[n] + d * b.amplitude[n] : (1 - d) * a.amplitude[n];
        f.amplitude.push_back (amplitude * g);
        f.phase.push_back (mix (a.phase[n], shared ? b.phase[n] : 0.0));
        f.omega.push_back (mix (a.omega[n], shared ? b.omega[n] : 0.0));
        f.bin.push_back (mix (a.bin[n], shared ? b.bin[n] : 0.0));
    }
    if (d == 0.0)
        f.fundamental = a.fundamental;
    return f;
}

void GoldenVoice::advance (Cursor& c) const
{
    const PartialSet& s = *c.set;
    double p = c.position + (c.backwards ? -1.0 : 1.0) * s.frameStep;
    // With a loop from 10 to 20, a step to 20.5 resumes at 10.5, so the fraction is kept.
    if (s.loopMode == 1 && p >= s.loopEnd && c.looping)
        p = p - s.loopEnd + s.loopStart;
    if (s.loopMode == 2)
    {
        if (! c.backwards)
        {
            if (p >= s.loopEnd && c.looping)
            {
                // The overshoot is reflected: with a loop end of 20, 20.5 becomes 19.5 and the
                // steps then run downwards.
                p = 2.0 * s.loopEnd - p;
                c.backwards = true;
            }
        }
        else if (p <= s.loopStart)
        {
            p = 2.0 * s.loopStart - p;
            c.backwards = false;
        }
    }
    // Without a loop the cursor comes to rest on the last frame. The clamp also keeps the frame
    // index in interpolate() within range.
    c.position = std::clamp (p, 0.0, double (s.frameCount - 1));
}

// Takes weighted geometric means of amplitude, bin and omega, and a weighted arithmetic mean of
// phase. The entries must not be empty, since the first one supplies the fundamental.
GoldenVoice::Frame GoldenVoice::merge (const std::vector<std::pair<Frame, double>>& entries)
{
    size_t count = 0;
    for (const auto& e : entries)
        count = std::max (count, e.first.size());
    Frame m;
    m.fundamental = entries[0].first.fundamental;
    for (size_t j = 0; j < count; ++j)
    {
        double A = 1, B = 1, O = 1, P = 0, sw = 0;
        for (const auto& [f, w] : entries)
            if (j < f.size() && f.amplitude[j] != 0.0)
            {
                A *= std::pow (f.amplitude[j], w);
                B *= std::pow (f.bin[j], w);
                O *= std::pow (f.omega[j], w);
                P += f.phase[j] * w;
                sw += w;
            }
        // The silent entry is kept so that later partials keep their index; place() skips it for
        // its zero amplitude.
        if (sw == 0.0)
        {
            m.amplitude.push_back (0.0);
            m.bin.push_back (1.0);
            m.omega.push_back (1.0);
            m.phase.push_back (0.0);
            continue;
        }
        // sw is the weight of the sources that have this partial, and the rest up to 1 counts as
        // floorAmplitude. With weights 0.5 and 0.5, an amplitude of 0.01 in one source alone gives
        // 0.1 * 0.0039, about 0.00039. Bin, omega and phase are divided by sw instead, so an
        // absent source does not pull the pitch.
        m.amplitude.push_back (A * std::pow (floorAmplitude, 1.0 - sw));
        m.bin.push_back (std::pow (B, 1.0 / sw));
        m.omega.push_back (std::pow (O, 1.0 / sw));
        m.phase.push_back (P / sw);
    }
    return m;
}

void GoldenVoice::dissonate (Frame& f, double amount)
{
    // A partial takes its phase from a frame only when its index first appears; after that the
    // phase runs on by itself. seeded does not fall with the count, so a partial that returns
    // resumes at its stored phase.
    for (size_t j = seeded; j < f.size(); ++j)
        runningPhases[j] = f.phase[j];
    seeded = std::max (seeded, f.size());
    // The detune range in bins: at 440 Hz the fundamental is 81.7 bins, so an amount of 0.1 gives
    // 8.2.
    const double D = amount * f.fundamental * N / rate;
    for (size_t j = 0; j < f.size(); ++j)
    {
        const double t = detuneTable[j] * D;
        f.bin[j] += t;
        f.omega[j] += t * 2.0 * M_PI / N;
        f.phase[j] = runningPhases[j];
        runningPhases[j] += H * f.omega[j];
    }
}

void GoldenVoice::place (const Frame& f, double jitter, float spread)
{
    std::fill (binAmplitude.begin(), binAmplitude.end(), 0.0);
    std::fill (binPhase.begin(), binPhase.end(), 0.0);
    for (size_t j = 0; j < f.size(); ++j)
    {
        const double x = f.bin[j] + 0.5;
        if (f.amplitude[j] == 0.0 || ! (x >= 0.0 && x < bins))
            continue;
        const auto k = size_t (x);
        // Two partials in one bin do not add up: the later one replaces the earlier.
        binAmplitude[k] = f.amplitude[j];
        binPhase[k] = f.phase[j] + (jitter != 0.0 ? M_PI * jitter * (2.0 * (generator.next() / 32767.0) - 1.0) : 0.0);
    }
    if (spread <= 0.0f)
        return;

    // Each partial adds its raised-cosine skirt of `width` offsets on both sides; every bin a
    // skirt reaches then takes a fresh random phase, drawn in bin order over the reached span.
    const double fundamentalBins = N * f.fundamental / rate;
    if (fundamentalBins >= 1.0 && fundamentalBins < bins)
    {
        const int B = int (fundamentalBins);
        // At 440 Hz B is 81; a spread of 0.7 makes the step 1 / 56.7, which gives 56 offsets on
        // each side.
        const float step = 1.0f / (float (B) * spread);
        std::vector<double> skirt (1, 0.0);
        if (step < 1.0f)
            for (float x = step; x < 1.0f; x += step)
                skirt.push_back ((1.0 + std::cos (2.0 * M_PI * x)) / 2.0);
        const int width = int (skirt.size()) - 1;
        std::vector<bool> reached (bins, false);
        for (size_t j = 0; j < f.size(); ++j)
        {
            const double y = f.bin[j] + 0.5;
            // Partials somewhat outside the spectrum still count here, because their skirts may
            // reach into it.
            if (f.amplitude[j] == 0.0 || ! (std::fabs (y) < 2.0 * bins))
                continue;
            const int k = int (y);
            for (int o = 1; o <= width; ++o)
                for (int target : { k + o, k - o })
                    if (target >= 0 && target < bins)
                    {
                        binAmplitude[size_t (target)] += f.amplitude[j] * skirt[size_t (o)];
                        reached[size_t (target)] = true;
                    }
        }
        const auto first = std::find (reached.begin(), reached.end(), true);
        if (first != reached.end())
        {
            const auto last = std::find (reached.rbegin(), reached.rend(), true).base();
            for (auto it = first; it != last; ++it)
            {
                // Drawn for unreached bins in the span too, so the gaps also use up random
                // numbers.
                const double u = 2.0 * (generator.next() / 32767.0) - 1.0;
                if (*it)
                    binPhase[size_t (it - reached.begin())] = M_PI * u;
            }
        }
    }
    // Scales the bins until their squares sum to those of the partials, so spreading moves energy
    // without adding any.
    double P = 0, Q = 0;
    for (double a : f.amplitude)
        P += a * a;
    for (double a : binAmplitude)
        Q += a * a;
    if (Q > 0)
        for (double& a : binAmplitude)
            a *= std::sqrt (P / Q);
}

std::vector<double> GoldenVoice::grain() const
{
    struct Term { int k; double re, im; };
    std::vector<Term> terms;
    for (int k = 0; k < bins; ++k)
    {
        const double a = binAmplitude[size_t (k)];
        if (a == 0.0)
            continue;
        // x[n] = Re X0 + (-1)^n Re X(N/2) + 2 sum (Re X(k) cos - Im X(k) sin) (2 pi k n / N)
        const double scale = (k == 0 || k == N / 2) ? 1.0 : 2.0;
        const double im = (k == 0 || k == N / 2) ? 0.0 : a * std::sin (binPhase[size_t (k)]);
        terms.push_back ({ k, scale * a * std::cos (binPhase[size_t (k)]), scale * im });
    }
    std::vector<double> g (W, 0.0);
    for (int j = 0; j < W; ++j)
    {
        // Time 0 lies at the middle of the window: j = 1024 gives n = 0, and j = 0 gives 7168,
        // which is -1024 round the cycle.
        const int n = ((j - W / 2) % N + N) % N;
        double x = 0.0;
        for (const Term& t : terms)
        {
            const auto m = size_t ((int64_t (t.k) * n) % N);
            x += t.re * cosTable[m] - t.im * cosTable[(m + 3 * N / 4) % N]; // sin(t) = cos(t - pi/2)
        }
        g[size_t (j)] = x * window[size_t (j)] / N;
    }
    return g;
}

std::vector<double> GoldenVoice::renderBlock (double frequency, const Parameters& p)
{
    std::vector<std::pair<Frame, double>> entries;
    for (size_t k = 0; k < sources.size(); ++k)
    {
        const float w = p.weights[size_t (sources[uint32_t (k)].slot)] * sources[uint32_t (k)].weight;
        if (w != 0.0f)
        {
            Frame f = interpolate (cursors[k]);
            if (f.fundamental > 0.0)
            {
                const double r = frequency / f.fundamental;
                for (size_t j = 0; j < f.size(); ++j)
                {
                    f.bin[j] *= r;
                    f.omega[j] *= r;
                }
            }
            else
                f = Frame {};
            f.fundamental = frequency;
            // A source without a fundamental enters as an empty frame, so its weight still draws
            // the merged amplitudes toward the floor.
            entries.emplace_back (std::move (f), double (w));
        }
        // Sources without weight advance too, so they are in step when their weight returns.
        advance (cursors[k]);
    }

    // With no entries the bins must be empty: the grain is then silent and only the overlap tail
    // plays out.
    std::fill (binAmplitude.begin(), binAmplitude.end(), 0.0);
    if (! entries.empty())
    {
        Frame merged = merge (entries);
        dissonate (merged, p.dissonance);
        place (merged, p.jitter, p.spread);
    }
    const std::vector<double> g = grain();

    std::vector<double> out (H);
    for (int j = 0; j < H; ++j)
        out[size_t (j)] = overlap[size_t (j)] + g[size_t (j)];
    std::vector<double> next (W - H);
    // The tail moves up by H; its last 512 samples lie past the old tail and come from the new
    // grain alone.
    for (int j = 0; j < W - H; ++j)
        next[size_t (j)] = (j + H < W - H ? overlap[size_t (j + H)] : 0.0) + g[size_t (j + H)];
    overlap = next;
    return out;
}
