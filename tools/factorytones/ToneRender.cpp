/*
 * Plays one note through a private synthesis core into a mono buffer, then reduces that buffer to
 * a few numbers or stores it as a 16-bit WAV. The rendering, the measures and the file share one
 * fixed sample rate, so times convert to sample positions the same way throughout. measure needs
 * the same Note that render was given, because it works out from it where the hold ends in the
 * buffer.
 */
#include "tools/factorytones/ToneRender.h"

#include "engine/dsp/DSPCore.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <complex>

namespace ToneRender
{
namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 256;

    // In-place radix-2 transform; size is a power of two.
    void fft (std::vector<std::complex<double>>& a)
    {
        const size_t n = a.size();
        // Puts the samples in bit-reversed order, with j counting up by one from its top bit down.
        // For n = 8, j runs 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair from being
        // swapped back.
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        // Joins transforms of length len / 2 into transforms of length len, in place. The halves
        // must already be complete, so the lengths have to go upwards.
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const auto w = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / (double) len);
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> wk (1.0);
                for (size_t k = 0; k < len / 2; ++k, wk *= w)
                {
                    const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                }
            }
        }
    }

    void renderInto (DSPCore& core, juce::AudioBuffer<float>& out, int start, int end)
    {
        juce::AudioBuffer<float> scratch (1, block);
        for (int pos = start; pos < end; pos += block)
        {
            // The last piece may be shorter: a hold of 66150 samples gives 258 full blocks and one
            // of 102.
            const int n = juce::jmin (block, end - pos);
            core.render (0, n, scratch);
            out.copyFrom (0, pos, scratch, 0, 0, n);
        }
    }
}

juce::AudioBuffer<float> render (const std::array<ToneColor*, 3>& slots, const Note& note)
{
    auto core = std::make_unique<DSPCore>();
    core->setSampleRate (rate);
    core->setAttack (0.0f);
    core->setRelease (0.5f);
    core->setPercussion (0.0f);
    core->setMasterVolume (0.0f);
    for (int slot = 0; slot < 3; ++slot)
        core->setToneColor (slot, slots[(size_t) slot] != nullptr ? slots[(size_t) slot] : slots[0]);
    core->setWeights (note.weights[0], note.weights[1], note.weights[2]);

    // The hold is cut to whole samples once and that same number splits the two renderInto calls,
    // so the release starts exactly at held. The default note gives 66150 + 35280 = 101430
    // samples.
    const int held = (int) (note.heldSeconds * rate);
    const int total = held + (int) (note.releaseSeconds * rate);
    juce::AudioBuffer<float> out (1, total);
    out.clear();

    core->noteOn (note.key, note.velocity);
    renderInto (*core, out, 0, held);
    core->noteOff (note.key);
    renderInto (*core, out, held, total);
    core->allNotesOff();
    return out;
}

Features measure (const juce::AudioBuffer<float>& audio, const Note& note)
{
    Features f;
    const auto* x = audio.getReadPointer (0);
    const int n = audio.getNumSamples();
    // Limited to the buffer's length, so a buffer shorter than the note's hold is not read past
    // its end.
    const int held = juce::jmin (n, (int) (note.heldSeconds * rate));

    for (int i = 0; i < n; ++i)
    {
        f.finite = f.finite && std::isfinite (x[i]);
        f.peak = juce::jmax (f.peak, std::abs (x[i]));
    }

    // Level in 10 ms windows over the hold.
    constexpr int window = 441;
    // A window of 441 samples is 10 ms at 44100 Hz. Samples left over after the last full window
    // are not counted here.
    std::vector<float> levels;
    for (int start = 0; start + window <= held; start += window)
    {
        double sum = 0.0;
        for (int i = start; i < start + window; ++i)
            sum += (double) x[i] * x[i];
        levels.push_back ((float) std::sqrt (sum / window));
    }
    // A hold under 441 samples has no level to compare, so only peak and finite are filled in and
    // the rest stays at 0.
    if (levels.empty())
        return f;
    const auto maximum = *std::max_element (levels.begin(), levels.end());
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] >= 0.7f * maximum)
        {
            // The time is that of the window's start, so a match at i = 3 gives 0.03 s.
            f.attackSeconds = (float) i * window / (float) rate;
            break;
        }
    // The lower bound on the divisor keeps a silent hold from dividing by zero; it then reads -120
    // dB. A last window at a quarter of the maximum reads about -12 dB.
    f.heldDecayDb = juce::Decibels::gainToDecibels (levels.back() / juce::jmax (maximum, 1e-9f), -120.0f);

    double sum = 0.0;
    for (int i = 0; i < held; ++i)
        sum += (double) x[i] * x[i];
    f.rmsHeld = (float) std::sqrt (sum / juce::jmax (1, held));

    // Average power spectrum of 4096-point Hann frames over the hold.
    constexpr int size = 4096;
    std::vector<double> power (size / 2, 0.0);
    std::vector<std::complex<double>> frame (size);
    // Frames overlap by half. A hold of 66150 samples gives 31 of them, one under 4096 samples
    // none, which leaves power at zero and the spectral measures unset.
    for (int start = 0; start + size <= held; start += size / 2)
    {
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = x[start + i] * 0.5 * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
        fft (frame);
        for (int k = 0; k < size / 2; ++k)
            power[(size_t) k] += std::norm (frame[(size_t) k]);
    }
    double weighted = 0.0, total = 0.0, logSum = 0.0;
    int bins = 0;
    // Starts at 1 to leave out the constant offset. Bins are about 10.77 Hz apart, so the last one
    // counted is k = 1114 at about 11994 Hz.
    for (int k = 1; k < size / 2; ++k)
    {
        const auto hz = k * rate / size;
        if (hz > 12000.0)
            break;
        weighted += hz * power[(size_t) k];
        total += power[(size_t) k];
        // The tiny addend keeps the logarithm finite for an empty bin.
        logSum += std::log (power[(size_t) k] + 1e-20);
        ++bins;
    }
    if (total > 0.0)
    {
        f.centroidHz = (float) (weighted / total);
        // Geometric mean over arithmetic mean. The power is a sum over frames and not divided by
        // their number, which makes no difference to the centroid or, the tiny addend aside, to
        // this ratio.
        f.flatness = (float) (std::exp (logSum / bins) / (total / bins));
    }
    return f;
}

bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    // A FileOutputStream continues at the end of an existing file, so the old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it exists, so this pointer must let go or the stream would
    // be deleted twice. When no writer was made, the early return above leaves the stream to be
    // deleted here.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
}
