#pragma once

#include <juce_core/juce_core.h>

// How many bytes the readers of one file may decode and allocate between them: inflated
// payload bytes, frames, partials, recordings, icons, names. Claims inside a file are believed
// only as far as the file's own size makes them plausible; once the budget is spent every
// further request is refused and the file fails. One thread at a time, like the reader.
class DecodeBudget
{
public:
    // Real tone files decode to a few times their size; far more is a file built to exhaust memory.
    static constexpr juce::int64 bytesPerFileByte = 64;
    static constexpr juce::int64 slackBytes = 1 << 20;            // small files with a large icon or envelope
    static constexpr juce::int64 maxBytes = juce::int64 { 1 } << 30;

    // The budget for a file of the given size; a negative (unknown) size gets maxBytes.
    static juce::int64 forFileSize (juce::int64 fileSize) noexcept;

    explicit DecodeBudget (juce::int64 limitInBytes) noexcept : limit (limitInBytes) {}

    // Counts the bytes against the budget: false (now and for every later request) when they
    // do not fit. Negative requests are refused.
    bool take (juce::int64 bytes) noexcept;

    bool isSpent() const noexcept { return spent; }
    juce::int64 getUsed() const noexcept { return used; }

private:
    const juce::int64 limit;
    juce::int64 used = 0;
    bool spent = false;
};
