#pragma once

// What the benchmarks share that time a subject against a baseline step by step in one run, so
// that a shared machine's load falls on both alike.
#include "platform/InverseRealFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace BenchTiming
{
    // The calling thread's processor time: on a machine whose every core is shared, time spent
    // descheduled would otherwise land on whichever step happened to be running.
    struct Clock
    {
        using duration = std::chrono::nanoseconds;
        using rep = duration::rep;
        using period = duration::period;
        using time_point = std::chrono::time_point<Clock>;
        static constexpr bool is_steady = true;

        static time_point now() noexcept
        {
            timespec t {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
            return time_point (duration (std::chrono::seconds (t.tv_sec) + std::chrono::nanoseconds (t.tv_nsec)));
        }
    };

    // Runs step and adds the time it took to total.
    template <typename Step>
    void timeInto (Clock::duration& total, Step&& step)
    {
        const auto start = Clock::now();
        step();
        total += Clock::now() - start;
    }

    inline double ratio (Clock::duration subject, Clock::duration baseline)
    {
        return double (subject.count()) / double (baseline.count());
    }

    inline double microseconds (Clock::duration total, double count)
    {
        return std::chrono::duration<double, std::micro> (total).count() / count;
    }

    // With VANDRELL_BENCH_PLANS naming a file, the transforms planned while one lives are planned
    // as that file says, and a file that does not exist yet is written with the plans made. FFTW
    // measures its plans anew in each process otherwise and picks different ones, which moves the
    // floor, and every ratio to it, by a few hundredths from one process to the next.
    class SavedPlans
    {
    public:
        SavedPlans() : path (std::getenv ("VANDRELL_BENCH_PLANS"))
        {
            if (path != nullptr)
                loaded = fftwf_import_wisdom_from_filename (path) != 0;
        }

        ~SavedPlans()
        {
            if (path != nullptr && ! loaded)
                fftwf_export_wisdom_to_filename (path);
        }

        SavedPlans (const SavedPlans&) = delete;
        SavedPlans& operator= (const SavedPlans&) = delete;

    private:
        const char* path;
        bool loaded = false;
    };

    // The synthesis floor: the inverse FFTs of one hop of 64 voices, one 8192-point transform each.
    class FloorTransforms
    {
    public:
        static constexpr int voices = 64;

        FloorTransforms() { fft.prepare (8192); }

        void runHop()
        {
            float* x = fft.spectrum();
            for (int v = 0; v < voices; ++v)
            {
                x[2 * (v + 10)] = 1.0f;
                fft.perform();
                benchmark::DoNotOptimize (fft.output()[0]);
            }
        }

    private:
        Morvellan::Platform::InverseRealFFT fft;
    };
}
