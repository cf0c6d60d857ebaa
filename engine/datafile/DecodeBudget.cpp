/*
 * Derives a decode budget from a file's size and charges requests against it.
 */
#include "engine/datafile/DecodeBudget.h"

juce::int64 DecodeBudget::forFileSize (juce::int64 fileSize) noexcept
{
    // Dividing the limit avoids overflow in the multiplication; from just under 16 MiB the result
    // is maxBytes.
    if (fileSize < 0 || fileSize > (maxBytes - slackBytes) / bytesPerFileByte)
        return maxBytes;
    return fileSize * bytesPerFileByte + slackBytes;
}

bool DecodeBudget::take (juce::int64 bytes) noexcept
{
    // Comparing with what is left avoids overflow in used + bytes.
    if (spent || bytes < 0 || bytes > limit - used)
    {
        spent = true;
        return false;
    }
    used += bytes;
    return true;
}
