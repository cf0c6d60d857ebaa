#include "engine/dsp/VoiceSynthesiser.h"

#include "engine/dsp/FastMath.h"
#include "engine/dsp/SpectralFrameOps.h"
#include "engine/dsp/Voice.h"

#include <algorithm>
#include <cmath>
#include <limits>

static_assert (Voice::maxSources <= SourceMerger::maxEntries, "every source of a voice must fit into one merge");

VoiceSynthesiser::VoiceSynthesiser() = default;

bool VoiceSynthesiser::prepare (const float* window)
{
    prepared = false;
    for (auto& f : sourceFrames)
        f.resize (numBins);
    workFrame.resize (numBins);
    dissonance.prepare (numBins, fftSize, hopSize);
    bins.prepare (numBins);
    placer.prepare (numBins);
    prepared = grain.prepare (fftSize, hopSize, window, windowSize);
    return prepared;
}

void VoiceSynthesiser::renderBlock (Voice& voice, const SynthesisParameters& p, float* out) noexcept
{
    // Partials whose bins lie so far above the top bin that neither detuning nor spreading can
    // bring them back are left out of the merge. Without spreading, whose energy counts them
    // all, frames need not even be read that far.
    const float fundamentalBins = voice.frequency * static_cast<float> (fftSize) / 44100.0f;
    const float reach = (std::fabs (p.dissonance) + std::max (p.harmonicitySpread, 0.0f)) * fundamentalBins;
    const float binLimit = static_cast<float> (numBins) + reach + 2.0f;
    const float readLimit = p.harmonicitySpread > 0.0f ? std::numeric_limits<float>::infinity() : binLimit;

    std::array<SourceMerger::Entry, Voice::maxSources> entries;
    uint32_t n = 0;
    for (uint32_t k = 0; k < voice.sources.size(); ++k)
    {
        const ZoneSource& source = voice.sources[k];
        FrameCursor& cursor = voice.cursors[k];
        const float weight = p.weights[static_cast<size_t> (std::clamp (source.slot, 0, 2))] * source.weight;
        if (weight != 0.0f) // a source of weight 0 changes nothing in the merge
        {
            SpectralBuffer& frame = sourceFrames[n];
            SpectralFrameOps::interpolateFrame (cursor, frame, voice.frequency, readLimit);
            entries[n++] = { &frame, weight };
        }
        cursor.advance();
    }

    if (n > 0)
    {
        merger.merge (entries.data(), n, workFrame, binLimit);
        dissonance.apply (workFrame, voice, p.dissonance);
    }
    float* overlap = voice.overlap.data();
    if (n == 0)
        grain.moveOn (overlap, out);
    else if (p.harmonicitySpread > 0.0f)
    {
        // The merge left out what no bin can reach, but spreading keeps the energy of it all.
        placer.place (workFrame, p.harmonicityJitter, p.harmonicitySpread, generator, bins,
                      merger.energyBeyond (entries.data(), n, workFrame.count));
        grain.synthesise (bins, overlap, out);
    }
    else if (placer.placeAsComplex (workFrame, p.harmonicityJitter, generator, grain.clearedSpectrum()) > 0)
        grain.synthesise (placer.lastTargets(), placer.lastTargetCount(), overlap, out);
    else
        grain.moveOn (overlap, out);

    // Any infinity or NaN makes the sum not finite; four sums, so the additions need not wait
    // for each other.
    FastMath::Vec sums[4] = { FastMath::splat (0.0f), FastMath::splat (0.0f), FastMath::splat (0.0f), FastMath::splat (0.0f) };
    for (uint32_t j = 0; j < hopSize; j += 4 * FastMath::lanes)
        for (uint32_t s = 0; s < 4; ++s)
            sums[s] += FastMath::load (out + j + s * FastMath::lanes);
    const FastMath::Vec sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    if (! std::isfinite (sum[0] + sum[1] + sum[2] + sum[3]))
    {
        std::fill (out, out + hopSize, 0.0f);
        std::fill (voice.overlap.begin(), voice.overlap.end(), 0.0f);
        voice.detunePhasesSeeded = 0;
    }
}
