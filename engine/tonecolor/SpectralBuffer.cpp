#include "engine/tonecolor/SpectralBuffer.h"

void SpectralBuffer::resize (uint32_t n)
{
    for (auto* values : { &amplitude, &phase, &omega, &bin })
        values->resize (n);
    count = n;
}
