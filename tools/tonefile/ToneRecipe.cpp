/*
 * Turns a JSON recipe into a tone colour with synthetic partial data, plus the options for writing
 * it. Values are read through a checking wrapper that throws on the first mistake; the public
 * build function catches this, empties the output and returns the message. Sets are built first,
 * each by parsing, synthesising frames and then reading the fields whose limits depend on the
 * frame count. Zones come afterwards because they point at finished sets. Pseudo-random values
 * come from a seeded generator, so the order of its draws is part of the result.
 */
#include "tools/tonefile/ToneRecipe.h"

#include "engine/datafile/IconDecoder.h"
#include "platform/RegularFile.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ToneRecipe
{
    namespace
    {
        constexpr double sampleRate = 44100.0;
        // 16 << 20 is 16777216 bytes, or 16 MiB.
        constexpr juce::int64 maxRecipeBytes = 16 << 20;
        // At 44100 Hz a bin is about 5.38 Hz wide and a hop lasts about 11.6 ms. The window spans
        // four hops and fills a quarter of the transform.
        constexpr uint32_t fftSize = 8192, windowSize = 2048, hopSize = 512;
        constexpr double twoPi = 6.283185307179586476925286766559;
        // In radians, about 137.5 degrees. Used as the phase step between neighbouring harmonics,
        // it spreads them round the circle without a short repeating pattern.
        constexpr double goldenAngle = 2.399963229728653;

        // Carries a message from any depth of parsing up to build. It is thrown by value through
        // fail and does not leave this file.
        struct RecipeError
        {
            juce::String message;
        };

        [[noreturn]] void fail (const juce::String& message) { throw RecipeError { message }; }

        // Typed, range-checked access to one object of the recipe; unknown keys are errors, so
        // that a misspelt key never silently falls back to its default.
        class Fields
        {
        public:
            // The var keeps a counted reference to its object, so a temporary empty object passed
            // for a missing section lives as long as these Fields.
            Fields (const juce::var& value, juce::String placeToUse, std::initializer_list<const char*> known)
                : object (value), place (std::move (placeToUse))
            {
                if (value.getDynamicObject() == nullptr) // JUCE counts arrays as objects too
                    fail (place + " must be an object");
                for (const auto& property : value.getDynamicObject()->getProperties())
                    if (std::none_of (known.begin(), known.end(), [&] (const char* k) { return property.name.toString() == k; }))
                        fail (place + ": unknown key \"" + property.name.toString() + "\"");
            }

            // Reports presence, not content. JUCE parses a JSON null as a void value, so such a
            // key is present here while the typed getters below treat it as missing.
            bool has (const char* key) const { return object.hasProperty (key); }
            const juce::var& operator[] (const char* key) const { return object[key]; }
            // The path shown in error messages, such as "sets[0].harmonics.count".
            juce::String where (const char* key) const { return place + "." + key; }

            // The fallback is returned as it is, without the range check, so a caller has to pick
            // one that suits it. Booleans and numeric strings are refused, not converted.
            double number (const char* key, double fallback, double low, double high) const
            {
                const auto& value = object[key];
                if (value.isVoid())
                    return fallback;
                if (! (value.isDouble() || value.isInt() || value.isInt64()))
                    fail (where (key) + " must be a number");
                const double x = value;
                // Written as a negated "inside" test so that a NaN, which fails both comparisons,
                // is rejected as well.
                if (! (x >= low && x <= high))
                    fail (where (key) + " must be between " + juce::String (low) + " and " + juce::String (high));
                return x;
            }

            // Accepts 3.0 as well as 3. The range check has run before the cast, so the value fits
            // an int.
            int integer (const char* key, int fallback, int low, int high) const
            {
                const double x = number (key, fallback, low, high);
                if (x != std::floor (x))
                    fail (where (key) + " must be a whole number");
                return (int) x;
            }

            bool flag (const char* key, bool fallback) const
            {
                const auto& value = object[key];
                if (value.isVoid())
                    return fallback;
                if (! value.isBool())
                    fail (where (key) + " must be true or false");
                return value;
            }

            juce::String text (const char* key, const juce::String& fallback) const
            {
                const auto& value = object[key];
                if (value.isVoid())
                    return fallback;
                if (! value.isString())
                    fail (where (key) + " must be a string");
                return value.toString();
            }

            // The fallback is checked against the options too, so it has to be one of them. The
            // comparison is case-sensitive.
            juce::String choice (const char* key, const juce::String& fallback, const juce::StringArray& options) const
            {
                const auto value = text (key, fallback);
                if (! options.contains (value))
                    fail (where (key) + " must be one of " + options.joinIntoString (", "));
                return value;
            }

            // Returns a reference into the recipe's own data, valid while that data is alive. A
            // missing key gives one shared empty list, so callers can loop without testing for it.
            const juce::Array<juce::var>& list (const char* key) const
            {
                static const juce::Array<juce::var> none;
                const auto& value = object[key];
                if (value.isVoid())
                    return none;
                if (! value.isArray())
                    fail (where (key) + " must be a list");
                return *value.getArray();
            }

        private:
            juce::var object;
            juce::String place;
        };

        // The classic linear congruential generator, so recipes give the same bytes everywhere.
        class Random
        {
        public:
            explicit Random (uint32_t seed) : state (seed) {}
            // Unsigned overflow wraps modulo 2^32, as the generator needs. Bits 16 to 30 are used
            // because the low bits of such a generator repeat quickly, which leaves 32768 possible
            // results. Seed 1 gives the state 2745024, hence 41 / 32768, about 0.00125.
            double next() // 0 <= x < 1
            {
                state = state * 214013u + 2531011u;
                return (double) ((state >> 16) & 0x7fff) / 32768.0;
            }

        private:
            uint32_t state;
        };

        // Brings a phase into the range from -pi up to pi: 7.0 becomes 7.0 - 2 pi, about 0.717.
        // The reduction is done in double, since phases grow with the frame number and a float
        // would lose their fraction.
        float wrapPhase (double phase)
        {
            return (float) (phase - twoPi * std::floor ((phase + juce::MathConstants<double>::pi) / twoPi));
        }

        // A bell-shaped boost or cut around hz. The full gain applies at the centre and about 61
        // percent of it, in dB, at a distance of widthHz.
        struct Formant
        {
            double hz, gainDb, widthHz;
        };

        // The numeric members have no initial values. parseSetRecipe assigns each of them, and a
        // member added here needs a line there.
        struct SetRecipe
        {
            juce::String name;
            double fundamental;
            int frames;

            // harmonics
            int harmonicCount;
            double maxHz, tiltDb, tiltDbEnd, tiltFrames, evenDb, inharmonicity;
            std::vector<Formant> formants;

            // envelope over frames
            double attackFrames, attackSpreadFrames, attackCurve, decayDb, decayDbPerHarmonic, sustainDb;

            // slow motion over frames
            double vibratoCents, vibratoFrames, shimmerDb, shimmerFrames;

            // breath: many weak inharmonic partials
            int noisePartials;
            double noiseLowHz, noiseHighHz, noiseDb, flickerDb;
            uint32_t seed;
            bool noiseFollowsEnvelope;
        };

        // A missing section is replaced by an empty object, so its keys take their fallbacks by
        // the same route as single missing keys. Some values serve as fallback or limit for later
        // ones, so the order of reading matters.
        SetRecipe parseSetRecipe (const Fields& set, const juce::String& place)
        {
            SetRecipe r;
            r.name = set.text ("name", {});
            r.fundamental = set.number ("fundamental", 261.6256, 8.0, 8000.0);
            r.frames = set.integer ("frames", 16, 1, 8192);
            r.seed = (uint32_t) set.integer ("seed", 1, 0, 1 << 30);

            const Fields h (set.has ("harmonics") ? set["harmonics"] : juce::var (new juce::DynamicObject()), place + ".harmonics",
                            { "count", "maxHz", "tiltDb", "tiltDbEnd", "tiltFrames", "evenDb", "inharmonicity", "formants" });
            r.harmonicCount = h.integer ("count", 24, 0, (int) PartialSet::maxPartials);
            r.maxHz = h.number ("maxHz", 18000.0, 20.0, 21000.0);
            r.tiltDb = h.number ("tiltDb", -6.0, -60.0, 24.0);
            // Falls back to the starting tilt, which means no change over time.
            r.tiltDbEnd = h.number ("tiltDbEnd", r.tiltDb, -60.0, 24.0);
            r.tiltFrames = h.number ("tiltFrames", r.frames, 1.0, 1.0e6);
            r.evenDb = h.number ("evenDb", 0.0, -120.0, 24.0);
            r.inharmonicity = h.number ("inharmonicity", 0.0, 0.0, 0.1);
            int index = 0;
            for (const auto& f : h.list ("formants"))
            {
                const Fields formant (f, place + ".harmonics.formants[" + juce::String (index++) + "]", { "hz", "gainDb", "widthHz" });
                r.formants.push_back ({ formant.number ("hz", 1000.0, 20.0, 21000.0), formant.number ("gainDb", 12.0, -60.0, 60.0),
                                        formant.number ("widthHz", 150.0, 1.0, 10000.0) });
            }

            const Fields e (set.has ("envelope") ? set["envelope"] : juce::var (new juce::DynamicObject()), place + ".envelope",
                            { "attackFrames", "attackSpreadFrames", "attackCurve", "decayDbPerFrame", "decayDbPerFramePerHarmonic", "sustainDb" });
            r.attackFrames = e.number ("attackFrames", 1.0, 0.0, 1.0e5);
            r.attackSpreadFrames = e.number ("attackSpreadFrames", 0.0, 0.0, 1.0e5);
            r.attackCurve = e.number ("attackCurve", 1.0, 0.05, 20.0);
            r.decayDb = e.number ("decayDbPerFrame", 0.0, 0.0, 120.0);
            r.decayDbPerHarmonic = e.number ("decayDbPerFramePerHarmonic", 0.0, 0.0, 120.0);
            r.sustainDb = e.number ("sustainDb", -120.0, -120.0, 0.0);

            const Fields m (set.has ("motion") ? set["motion"] : juce::var (new juce::DynamicObject()), place + ".motion",
                            { "vibratoCents", "vibratoFrames", "shimmerDb", "shimmerFrames" });
            r.vibratoCents = m.number ("vibratoCents", 0.0, 0.0, 200.0);
            r.vibratoFrames = m.number ("vibratoFrames", 16.0, 1.0, 1.0e5);
            r.shimmerDb = m.number ("shimmerDb", 0.0, 0.0, 40.0);
            r.shimmerFrames = m.number ("shimmerFrames", 16.0, 1.0, 1.0e5);

            const Fields n (set.has ("noise") ? set["noise"] : juce::var (new juce::DynamicObject()), place + ".noise",
                            { "partials", "lowHz", "highHz", "levelDb", "flickerDb", "followEnvelope" });
            r.noisePartials = n.integer ("partials", 0, 0, (int) PartialSet::maxPartials);
            r.noiseLowHz = n.number ("lowHz", 1000.0, 20.0, 21000.0);
            // The lower edge just read is the minimum here, so a given upper edge cannot lie below
            // it.
            r.noiseHighHz = n.number ("highHz", 8000.0, r.noiseLowHz, 21000.0);
            r.noiseDb = n.number ("levelDb", -30.0, -120.0, 24.0);
            r.flickerDb = n.number ("flickerDb", 3.0, 0.0, 40.0);
            r.noiseFollowsEnvelope = n.flag ("followEnvelope", true);
            return r;
        }

        // Level in dB that the envelope gives harmonic n (1-based) of count at frame k.
        double envelopeDb (const SetRecipe& r, int n, int count, int k)
        {
            // Runs from 0 for the first harmonic to 1 for the last, so higher harmonics finish
            // their attack later. With attackFrames 4, attackSpreadFrames 8 and five harmonics,
            // the third has spread 0.5 and ends its attack at frame 8.
            const double spread = count > 1 ? (double) (n - 1) / (double) (count - 1) : 0.0;
            const double attackEnd = r.attackFrames + r.attackSpreadFrames * spread;
            if ((double) k < attackEnd)
                return 20.0 * r.attackCurve * std::log10 (((double) k + 1.0) / (attackEnd + 1.0));
            const double rate = r.decayDb + r.decayDbPerHarmonic * (n - 1);
            // Falls in a straight line in dB and stops at the sustain level. At 3 dB per frame and
            // a sustain of -12 dB, it is at -6 dB after two frames and stays at -12 dB from the
            // fourth on.
            return std::max (r.sustainDb, -rate * ((double) k - attackEnd));
        }

        // Synthesises the frames: harmonic partials first, then the noise cluster, each partial
        // keeping its index in every frame so that neighbouring frames interpolate partial by partial.
        void synthesiseFrames (const SetRecipe& r, PartialSet& set)
        {
            // The highest factor the vibrato can reach. Testing against it keeps the number of
            // harmonics the same in every frame, as the fixed partial indices require.
            const double vibratoTop = std::pow (2.0, r.vibratoCents / 1200.0);
            // Stretches the harmonic series as a stiff string does: with 0.001, harmonic 10 lies a
            // factor of sqrt(1.1), about 1.049, above its plain multiple. Harmonic 1 is shifted
            // slightly too.
            auto stretch = [&r] (int n) { return std::sqrt (1.0 + r.inharmonicity * n * n); };

            int harmonics = 0;
            // Stops at the first harmonic whose highest pitch would pass maxHz. For a fundamental
            // of 1000 Hz and a limit of 18000 Hz that leaves 18 harmonics without vibrato, but 16
            // with 100 cents, because 17 * 1059.46 is already above 18000.
            while (harmonics < r.harmonicCount && (harmonics + 1) * r.fundamental * stretch (harmonics + 1) * vibratoTop <= r.maxHz)
                ++harmonics;
            // The harmonics have priority; noise gets what remains of the partial limit.
            const int noise = std::min (r.noisePartials, (int) PartialSet::maxPartials - harmonics);
            const auto count = (uint32_t) (harmonics + noise);

            // One generator serves the start phases, then the noise partials, then the flicker of
            // each frame. Adding, removing or reordering a draw changes the values after it, and
            // so the files made from existing recipes.
            Random random (r.seed);
            std::vector<double> startPhases ((size_t) count), noiseHz ((size_t) noise), noiseLevel ((size_t) noise);
            for (auto& p : startPhases)
                p = twoPi * random.next();
            for (int i = 0; i < noise; ++i)
            {
                // Spreads the partials evenly by octave rather than by Hz: between 1000 and 8000
                // Hz a draw of 0.5 gives 1000 * sqrt(8), about 2828 Hz.
                noiseHz[(size_t) i] = r.noiseLowHz * std::pow (r.noiseHighHz / r.noiseLowHz, random.next());
                // Up to 6 dB below the given level, so that the partials are not equally loud.
                noiseLevel[(size_t) i] = r.noiseDb - 6.0 * random.next();
            }

            set.allocateFrames ((uint32_t) r.frames);
            for (int k = 0; k < r.frames; ++k)
            {
                auto& frame = set.frames[(size_t) k];
                // A sine in cents around the fundamental, starting from zero deviation at frame 0.
                const double vibrato = std::pow (2.0, r.vibratoCents / 1200.0 * std::sin (twoPi * k / r.vibratoFrames));
                const double f0 = r.fundamental * vibrato;
                // Slope in dB per octave, moving linearly to its end value and held there. From -6
                // to -12 over 10 frames, frame 5 has -9.
                const double tilt = r.tiltDb + (r.tiltDbEnd - r.tiltDb) * std::min (1.0, k / r.tiltFrames);
                frame.fundamental = (float) f0;
                frame.resize (count);

                auto place = [&frame, k, &startPhases] (uint32_t i, double hz, double amplitude)
                {
                    // Radians per sample. A partial at 440 Hz gets about 0.0627 here and the
                    // fractional bin 81.73 below.
                    const double omega = twoPi * hz / sampleRate;
                    frame.amplitude[i] = (float) amplitude;
                    frame.omega[i] = (float) omega;
                    frame.bin[i] = (float) (hz * fftSize / sampleRate);
                    // The phase that a partial of this frequency, held steady since frame 0,
                    // reaches after k hops.
                    frame.phase[i] = wrapPhase (startPhases[i] + omega * hopSize * k);
                };

                for (int n = 1; n <= harmonics; ++n)
                {
                    const double hz = n * f0 * stretch (n);
                    // The tilt counts octaves above harmonic 1: at -6, harmonic 2 gets -6 dB and
                    // harmonic 4 gets -12 dB. The golden-angle offset in the last term keeps the
                    // harmonics from swelling and fading together.
                    double db = tilt * std::log2 ((double) n) + (n % 2 == 0 ? r.evenDb : 0.0)
                                + envelopeDb (r, n, harmonics, k)
                                + r.shimmerDb * std::sin (twoPi * k / r.shimmerFrames + goldenAngle * n);
                    // Formants stay at fixed frequencies while hz includes the vibrato, so a
                    // harmonic gets louder and softer as it moves across a formant.
                    for (const auto& f : r.formants)
                        db += f.gainDb * std::exp (-0.5 * std::pow ((hz - f.hz) / f.widthHz, 2.0));
                    place ((uint32_t) (n - 1), hz, std::pow (10.0, db / 20.0));
                }

                // With n and count both 1 there is no attack spread and no extra decay per
                // harmonic, so the noise follows the envelope of the first harmonic.
                const double follow = r.noiseFollowsEnvelope ? envelopeDb (r, 1, 1, k) : 0.0;
                for (int i = 0; i < noise; ++i)
                {
                    // Two draws per partial and frame, frequency first: up to half a percent
                    // either way in pitch, then up to flickerDb either way in level.
                    const double hz = noiseHz[(size_t) i] * (1.0 + 0.01 * (random.next() - 0.5));
                    const double db = noiseLevel[(size_t) i] + follow + r.flickerDb * (random.next() - 0.5) * 2.0;
                    place ((uint32_t) (harmonics + i), hz, std::pow (10.0, db / 20.0));
                }

                // The sum of the squared amplitudes of harmonics and noise together.
                frame.energy = 0.0f;
                for (auto a : frame.amplitude)
                    frame.energy += a * a;
            }
        }

        // A short mono recording of the frames, for ".tonesrc" files.
        SourceRecording renderRecording (const PartialSet& set, const juce::var& values)
        {
            SourceRecording recording;
            recording.sampleRate = sampleRate;
            recording.channelCount = 1;
            recording.bitsPerSample = 16;
            recording.lengthInSamples = set.frameCount * hopSize;
            // Used when the list has exactly two entries; otherwise both fields keep the values
            // the recording started with.
            if (values.isArray() && values.size() == 2)
            {
                recording.firstValue = (int32_t) (int) values[0];
                recording.secondValue = (int32_t) (int) values[1];
            }

            std::vector<double> mix (recording.lengthInSamples, 0.0);
            for (uint32_t k = 0; k < set.frameCount; ++k)
            {
                const auto& a = set.frames[k];
                // The last frame has no successor and is paired with itself, so its hop is held
                // steady instead of reading past the end.
                const auto& b = set.frames[std::min (k + 1, set.frameCount - 1)];
                for (uint32_t i = 0; i < a.count && i < b.count; ++i)
                {
                    // Each hop starts from the phase stored in its own frame, not from where the
                    // previous hop ended. Within the hop, amplitude and frequency glide linearly
                    // towards the next frame; partials are matched by index.
                    double phase = a.phase[i];
                    for (uint32_t s = 0; s < hopSize; ++s)
                    {
                        const double d = (double) s / hopSize;
                        mix[k * hopSize + s] += ((1 - d) * a.amplitude[i] + d * b.amplitude[i]) * std::sin (phase);
                        phase += (1 - d) * a.omega[i] + d * b.omega[i];
                    }
                }
            }

            // A tiny starting value instead of 0, so that a silent mix is not divided by zero.
            double peak = 1.0e-9;
            for (auto x : mix)
                peak = std::max (peak, std::abs (x));
            recording.channels.assign (1, std::vector<int32_t> (mix.size()));
            // Scales the loudest sample to half of the 16-bit range, then moves it into the upper
            // half of the 32-bit value, where JUCE expects integer samples. The peak becomes 16384
            // * 65536, and the low 16 bits stay zero.
            for (size_t i = 0; i < mix.size(); ++i)
                recording.channels[0][i] = (int32_t) std::lround (mix[i] / peak * 0.5 * 32767.0) * 65536;
            return recording;
        }

        // Hands the set's name back separately, so that the caller can check for duplicates and
        // let zones refer to it.
        std::unique_ptr<PartialSet> buildSet (const juce::var& value, int index, bool sourceForm, juce::String& name)
        {
            const auto place = "sets[" + juce::String (index) + "]";
            const Fields set (value, place, { "name", "fundamental", "frames", "frameStep", "startFrame", "attackEndFrame",
                                              "levelDb", "analysisValue", "loop", "harmonics", "envelope", "motion",
                                              "noise", "seed", "source" });
            const auto recipe = parseSetRecipe (set, place);
            name = recipe.name;

            auto partialSet = std::make_unique<PartialSet>();
            partialSet->config.setUp ((float) sampleRate, fftSize, windowSize, hopSize, 0);
            // One value per bin from 0 Hz to half the sample rate, 4097 in number.
            partialSet->spectralEnvelope.assign (fftSize / 2 + 1, 0.0f);
            synthesiseFrames (recipe, *partialSet);
            // The number of partials is the same in all frames, so looking at the first is enough.
            if (partialSet->frames.front().count == 0)
                fail (place + " has no partial below its maxHz");

            const auto frames = (int) partialSet->frameCount;
            // The envelope of the first frame's partials, interpolated over the bins.
            const auto& first = partialSet->frames.front();
            for (uint32_t i = 0; i < first.count; ++i)
            {
                // A partial counts for its nearest bin; where several round to the same bin, the
                // largest amplitude stays.
                const auto bin = (size_t) std::lround (first.bin[i]);
                if (bin < partialSet->spectralEnvelope.size())
                    partialSet->spectralEnvelope[bin] = std::max (partialSet->spectralEnvelope[bin], first.amplitude[i]);
            }

            partialSet->frameStep = (float) set.number ("frameStep", 1.0, 0.0, 64.0);
            // A start frame must be an existing frame, hence the limit frames - 1, while the
            // attack may end at the frame count itself.
            partialSet->startFrame = (uint32_t) set.integer ("startFrame", 0, 0, frames - 1);
            partialSet->attackEndFrame = set.integer ("attackEndFrame", 0, 0, frames);
            partialSet->levelDb = (float) set.number ("levelDb", 0.0, -60.0, 24.0);
            partialSet->analysisValue = (float) set.number ("analysisValue", 0.0, -1.0e6, 1.0e6);

            const Fields loop (set.has ("loop") ? set["loop"] : juce::var (new juce::DynamicObject()), place + ".loop",
                               { "mode", "start", "end", "releaseLoop", "releaseJump", "levelling" });
            const auto mode = loop.choice ("mode", "none", { "none", "forward", "pingpong" });
            partialSet->loopMode = mode == "forward" ? PartialSet::forwardLoop
                                 : mode == "pingpong" ? PartialSet::pingPongLoop : PartialSet::noLoop;
            // The end is read before the start because it limits it: an end of 8 allows starts
            // from 0 to 7, so a loop spans at least one frame.
            partialSet->loopEnd = (uint32_t) loop.integer ("end", frames, 1, frames);
            partialSet->loopStart = (uint32_t) loop.integer ("start", 0, 0, (int) partialSet->loopEnd - 1);
            partialSet->releaseLoop = loop.flag ("releaseLoop", false);
            partialSet->releaseJump = loop.flag ("releaseJump", true);
            partialSet->loopLevelling = loop.flag ("levelling", true);
            // Called once the frames, the level and the loop fields have their final values.
            partialSet->computeGains();

            // In the ".tone" form the "source" key is accepted but its contents are not looked at,
            // so one recipe can serve both forms.
            if (sourceForm)
            {
                const Fields source (set.has ("source") ? set["source"] : juce::var (new juce::DynamicObject()), place + ".source",
                                     { "name", "flag", "values" });
                // Falls back to the set's own name.
                partialSet->sourceName = source.text ("name", recipe.name);
                partialSet->sourceFlag = source.flag ("flag", false);
                partialSet->sourceRecording = renderRecording (*partialSet, source["values"]);
            }
            return partialSet;
        }

        // Checks the whole pair's shape but just the bound asked for, so callers fetch both. A
        // fraction within the range is cut off: 64.5 becomes 64.
        uint8_t boundOf (const juce::var& pair, int which, const juce::String& place)
        {
            if (! pair.isArray() || pair.size() != 2)
                fail (place + " must be a list [low, high]");
            const auto& value = pair[which];
            if (! (value.isInt() || value.isInt64() || value.isDouble()) || (double) value < 0 || (double) value > 127)
                fail (place + " bounds must be 0 to 127");
            return (uint8_t) (int) value;
        }

        // Fills a node that already holds its inherited bounds, then does the same for its
        // children. The sets must exist by now, since the node keeps a plain pointer to a set that
        // the tone colour owns.
        void buildZone (const juce::var& value, ZoneNode& node, ToneColor& tone,
                        const std::map<juce::String, int>& setNames, const juce::String& place, int depth)
        {
            // The root has depth 0, so up to 16 levels can lie below it. The limit bounds the
            // recursion.
            if (depth > 16)
                fail (place + ": zones nest too deep");
            const Fields zone (value, place, { "keys", "velocities", "split", "set", "children" });
            if (zone.has ("keys"))
            {
                node.keyLow = boundOf (zone["keys"], 0, zone.where ("keys"));
                node.keyHigh = boundOf (zone["keys"], 1, zone.where ("keys"));
            }
            if (zone.has ("velocities"))
            {
                node.velocityLow = boundOf (zone["velocities"], 0, zone.where ("velocities"));
                node.velocityHigh = boundOf (zone["velocities"], 1, zone.where ("velocities"));
            }
            // Tested after both ranges are read, so it covers bounds from the recipe and inherited
            // ones alike.
            if (node.keyLow > node.keyHigh || node.velocityLow > node.velocityHigh)
                fail (place + ": a low bound lies above its high bound");

            const auto split = zone.choice ("split", "none", { "none", "key", "velocity" });
            node.split = split == "key" ? ZoneNode::byKey : split == "velocity" ? ZoneNode::byVelocity : ZoneNode::leaf;

            if (zone.has ("set"))
            {
                const auto& set = zone["set"];
                // Stays -1 for an unknown name or an unsuitable type, so the one range check below
                // reports these together with numbers that are out of range.
                int index = -1;
                if (set.isString() && setNames.count (set.toString()) > 0)
                    index = setNames.at (set.toString());
                else if (set.isInt() || set.isInt64())
                    index = (int) set;
                if (index < 0 || index >= (int) tone.partialSets.size())
                    fail (zone.where ("set") + " names no partial set");
                node.partialSet = tone.partialSets[(size_t) index].get();
            }

            int childIndex = 0;
            for (const auto& childValue : zone.list ("children"))
            {
                auto child = std::make_unique<ZoneNode>();
                // The child starts with its parent's bounds, so a recipe only has to state what a
                // child narrows or changes.
                child->keyLow = node.keyLow;
                child->keyHigh = node.keyHigh;
                child->velocityLow = node.velocityLow;
                child->velocityHigh = node.velocityHigh;
                buildZone (childValue, *child, tone, setNames, place + ".children[" + juce::String (childIndex++) + "]", depth + 1);
                // Handed over once its own subtree is complete, because the parent takes ownership
                // here.
                node.addChild (std::move (child));
            }
        }

        // The leading "#" may be left out. Six digits are required and the alpha is set to opaque:
        // "#2d4f7c" becomes 0xff2d4f7c.
        juce::Colour colourOf (const juce::var& value, const juce::String& place)
        {
            const auto textValue = value.toString().trimCharactersAtStart ("#");
            if (! value.isString() || textValue.length() != 6 || ! textValue.containsOnly ("0123456789abcdefABCDEF"))
                fail (place + " must be a colour \"#rrggbb\"");
            return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) textValue.getHexValue32()));
        }

        juce::Image drawIcon (const Fields& icon)
        {
            const int size = icon.integer ("size", 32, 4, 256);
            // Up to three colours count, in the order top, bottom, ink. A missing bottom colour is
            // derived from the top one, so a single colour still gives a gradient.
            const auto& colours = icon.list ("colours");
            const auto top = colours.size() > 0 ? colourOf (colours[0], icon.where ("colours")) : juce::Colour (0xff2d4f7c);
            const auto bottom = colours.size() > 1 ? colourOf (colours[1], icon.where ("colours")) : top.darker (0.6f);
            const auto ink = colours.size() > 2 ? colourOf (colours[2], icon.where ("colours")) : juce::Colours::white.withAlpha (0.85f);
            const auto shape = icon.choice ("shape", "circle", { "circle", "ring", "wave", "bars", "diamond", "dots" });

            // Cleared to transparent, so the corners outside the rounded background stay
            // see-through.
            juce::Image image (juce::Image::ARGB, size, size, true);
            juce::Graphics g (image);
            // Positions and line widths are fractions of this size, so a shape keeps its
            // proportions at any icon size.
            const auto s = (float) size;
            g.setGradientFill (juce::ColourGradient (top, 0, 0, bottom, 0, s, false));
            g.fillRoundedRectangle (0, 0, s, s, s * 0.18f);
            g.setColour (ink);
            if (shape == "circle")
                g.fillEllipse (s * 0.28f, s * 0.28f, s * 0.44f, s * 0.44f);
            else if (shape == "ring")
                g.drawEllipse (s * 0.25f, s * 0.25f, s * 0.5f, s * 0.5f, s * 0.09f);
            else if (shape == "diamond")
            {
                juce::Path p;
                p.addQuadrilateral (s * 0.5f, s * 0.2f, s * 0.8f, s * 0.5f, s * 0.5f, s * 0.8f, s * 0.2f, s * 0.5f);
                g.fillPath (p);
            }
            else if (shape == "wave")
            {
                juce::Path p;
                for (int i = 0; i <= 32; ++i)
                {
                    const float x = s * (0.15f + 0.7f * (float) i / 32.0f);
                    // One and a half sine periods over 70 percent of the width. The minus sign
                    // makes the curve rise first, since y grows downwards.
                    const float y = s * (0.5f - 0.2f * std::sin ((float) i / 32.0f * 6.2831853f * 1.5f));
                    i == 0 ? p.startNewSubPath (x, y) : p.lineTo (x, y);
                }
                g.strokePath (p, juce::PathStrokeType (s * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            else if (shape == "bars")
            {
                for (int i = 0; i < 5; ++i)
                {
                    // (i * 3) % 5 gives 0, 3, 1, 4, 2, so the bars get uneven heights of 0.15,
                    // 0.51, 0.27, 0.63 and 0.39 of the size, standing on a line at 0.8.
                    const float h = s * (0.15f + 0.12f * (float) ((i * 3) % 5));
                    g.fillRect (s * (0.18f + 0.13f * (float) i), s * 0.8f - h, s * 0.09f, h);
                }
            }
            else
            {
                // "dots" is the one choice left here. The dots are centred at 0.28, 0.5 and 0.72
                // of the size in both directions.
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        g.fillEllipse (s * (0.22f + 0.22f * (float) i), s * (0.22f + 0.22f * (float) j), s * 0.12f, s * 0.12f);
            }
            return image;
        }

        // A file takes precedence over the drawing keys and is looked up relative to baseFolder.
        // Without an "icon" entry the default drawing is made.
        juce::Image buildIcon (const juce::var& value, const juce::File& baseFolder)
        {
            const Fields icon (value.isVoid() ? juce::var (new juce::DynamicObject()) : value, "icon",
                               { "file", "size", "colours", "shape" });
            if (icon.has ("file"))
            {
                const auto file = baseFolder.getChildFile (icon.text ("file", {}));
                auto image = MorvellanDataFile::readIconFile (file);
                if (! image.isValid())
                    fail ("icon.file: cannot read " + file.getFullPathName());
                return image;
            }
            return drawIcon (icon);
        }

        ToneFileWriter::ChunkStyle styleOf (const juce::String& name)
        {
            using ToneFileWriter::ChunkStyle;
            if (name == "fallback")
                return ChunkStyle::fallback();
            // "scrambledCompressed" matches both tests; the second ignores case because of the
            // capital C in that name. "plain" matches neither.
            return ChunkStyle::uniform ({ name.contains ("scrambled"), name.containsIgnoreCase ("compressed"), {} });
        }

        // Fills the output step by step and may throw halfway, leaving it partly filled; build
        // clears it in that case.
        void buildAll (const juce::var& recipe, const juce::File& baseFolder, Built& out)
        {
            const Fields top (recipe, "recipe", { "name", "format", "style", "identifiers", "icon", "sets", "zones" });
            out.toneColor = std::make_unique<ToneColor>();
            auto& tone = *out.toneColor;
            tone.name = top.text ("name", {});
            if (tone.name.isEmpty())
                fail ("recipe.name must be given");

            auto& options = out.options;
            options.sourceForm = top.choice ("format", "tone", { "tone", "tonesrc" }) == "tonesrc";
            // Version 2 adds the source flag, which exists in the source form alone.
            options.partialSetVersion = options.sourceForm ? 2 : 1;
            options.style = styleOf (top.choice ("style", "fallback",
                                                 { "fallback", "plain", "scrambled", "compressed", "scrambledCompressed" }));
            for (const auto& identifier : top.list ("identifiers"))
            {
                if (! (identifier.isInt() || identifier.isInt64()))
                    fail ("recipe.identifiers must hold whole numbers");
                options.identifiers.push_back ((int32_t) (int) identifier);
            }

            tone.icon = buildIcon (top["icon"], baseFolder);

            std::map<juce::String, int> setNames;
            int index = 0;
            for (const auto& set : top.list ("sets"))
            {
                juce::String name;
                tone.partialSets.push_back (buildSet (set, index, options.sourceForm, name));
                // emplace refuses a name already in the map, so a zone's reference by name is
                // unambiguous. Sets without a name can be referred to by index.
                if (name.isNotEmpty() && ! setNames.emplace (name, index).second)
                    fail ("sets[" + juce::String (index) + "]: the name \"" + name + "\" is used twice");
                ++index;
            }

            if (top.has ("zones"))
                buildZone (top["zones"], tone.rootZone, tone, setNames, "zones", 0);
            else if (! tone.partialSets.empty())
                tone.rootZone.partialSet = tone.partialSets.front().get();
        }
    }

    // Pass a fresh Built, since identifiers are appended to the list already in it. After a
    // failure it is empty, so no half-built tone colour reaches the caller. Exceptions other than
    // RecipeError pass through.
    juce::Result build (const juce::var& recipe, const juce::File& baseFolder, Built& out)
    {
        try
        {
            buildAll (recipe, baseFolder, out);
            return juce::Result::ok();
        }
        catch (const RecipeError& error)
        {
            out = {};
            return juce::Result::fail (error.message);
        }
    }

    juce::Result build (const juce::File& recipeFile, Built& out)
    {
        juce::String text;
        if (! Morvellan::Platform::readRegularTextFile (recipeFile, maxRecipeBytes, text))
            return juce::Result::fail ("cannot read " + recipeFile.getFullPathName());
        juce::var recipe;
        const auto parsed = juce::JSON::parse (text, recipe);
        if (parsed.failed())
            return juce::Result::fail (recipeFile.getFileName() + ": " + parsed.getErrorMessage());
        // The recipe's own folder becomes the base, so an icon path does not depend on the working
        // directory.
        return build (recipe, recipeFile.getParentDirectory(), out);
    }

    // The destination is not touched until the whole recipe has been built, so a faulty recipe
    // leaves an existing file as it was.
    juce::Result writeToneFile (const juce::File& recipeFile, const juce::File& destination)
    {
        Built built;
        const auto result = build (recipeFile, built);
        if (result.failed())
            return result;
        if (! ToneFileWriter::writeToneColor (*built.toneColor, built.options, destination))
            return juce::Result::fail ("cannot write " + destination.getFullPathName());
        return juce::Result::ok();
    }
}
