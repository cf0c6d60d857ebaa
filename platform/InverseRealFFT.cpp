#include "platform/InverseRealFFT.h"

#include <fftw3.h>
#include <mutex>

namespace Morvellan::Platform
{

namespace
{
    // FFTW's planner is not thread-safe: every plan made or destroyed in the process goes through this.
    std::mutex& plannerMutex()
    {
        static std::mutex m;
        return m;
    }
}

InverseRealFFT::~InverseRealFFT()
{
    release();
}

bool InverseRealFFT::prepare (uint32_t newSize)
{
    release();
    if (newSize < 2 || (newSize & (newSize - 1)) != 0)
        return false;

    const auto bins = newSize / 2 + 1;
    spectrumData = static_cast<float*> (fftwf_malloc (sizeof (fftwf_complex) * bins));
    outputData = static_cast<float*> (fftwf_malloc (sizeof (float) * newSize));
    if (spectrumData == nullptr || outputData == nullptr)
    {
        release();
        return false;
    }

    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        plan = fftwf_plan_dft_c2r_1d (static_cast<int> (newSize),
                                      reinterpret_cast<fftwf_complex*> (spectrumData),
                                      outputData, FFTW_MEASURE | FFTW_NO_BUFFERING);
    }
    if (plan == nullptr)
    {
        release();
        return false;
    }
    size = newSize;
    for (uint32_t i = 0; i < 2 * bins; ++i)
        spectrumData[i] = 0.0f;
    return true;
}

void InverseRealFFT::release()
{
    if (plan != nullptr)
    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
        plan = nullptr;
    }
    fftwf_free (spectrumData);
    fftwf_free (outputData);
    spectrumData = nullptr;
    outputData = nullptr;
    size = 0;
}

void InverseRealFFT::perform() noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (plan),
                           reinterpret_cast<fftwf_complex*> (spectrumData), outputData);
}

} // namespace Morvellan::Platform
