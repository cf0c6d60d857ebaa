/*
 * Reads files only when they are regular and within the caller's byte limit. openRegularFile
 * checks the path, opens it, checks the descriptor again and hands it to a stream that closes it
 * on destruction. readRegularFile copies that stream into a block, and readRegularTextFile turns
 * the block into a String once its bytes pass the UTF-8 check. The length taken from fstat bounds
 * every later read.
 */
#include "platform/RegularFile.h"

#include "platform/Utf8Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Morvellan::Platform
{
namespace
{
    bool isRegularWithin (const struct stat& status, juce::int64 maxBytes)
    {
        // The limit is inclusive: with maxBytes 100, a file of 100 bytes passes and one of 101
        // does not. A negative limit refuses every file.
        return S_ISREG (status.st_mode) && status.st_size >= 0 && (juce::int64) status.st_size <= maxBytes;
    }

    // Reads a file descriptor up to the length it had when opened; owns the descriptor.
    class RegularFileInputStream final : public juce::InputStream
    {
    public:
        RegularFileInputStream (int descriptorToOwn, juce::int64 lengthWhenOpened)
            : descriptor (descriptorToOwn), length (lengthWhenOpened) {}

        ~RegularFileInputStream() override { ::close (descriptor); }

        juce::int64 getTotalLength() override { return length; }
        bool isExhausted() override { return position >= length; }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (newPosition < 0 || newPosition > length)
                return false;
            position = newPosition;
            return true;
        }

        int read (void* destination, int maxBytes) override
        {
            auto* out = static_cast<char*> (destination);
            // A negative maxBytes counts as zero, and setPosition keeps position within length, so
            // the remainder is never negative. With length 10, position 8 and maxBytes 5, wanted
            // is 2.
            const auto wanted = (int) juce::jmin ((juce::int64) juce::jmax (0, maxBytes), length - position);
            int done = 0;
            while (done < wanted)
            {
                // pread takes the offset as an argument, so position is the only cursor and
                // setPosition needs no seek. It may deliver less than asked, hence the loop.
                const auto got = ::pread (descriptor, out + done, (size_t) (wanted - done), (off_t) (position + done));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero means the file now ends before the recorded length. That and a real error
                // both end the loop, and the caller sees a short count.
                if (got <= 0)
                    break;
                done += (int) got;
            }
            position += done;
            return done;
        }

    private:
        const int descriptor;
        const juce::int64 length;
        juce::int64 position = 0;
    };
}

bool isRegularFileWithin (const juce::File& file, juce::int64 maxBytes)
{
    struct stat status {};
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && isRegularWithin (status, maxBytes);
}

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    // Checked before opening, because opening some devices has effects of its own.
    if (! isRegularFileWithin (file, maxBytes))
        return nullptr;

    // Non-blocking, so that a FIFO swapped in after the check cannot stall the open itself.
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;

    struct stat status {};
    if (::fstat (descriptor, &status) != 0 || ! isRegularWithin (status, maxBytes))
    {
        ::close (descriptor);
        return nullptr;
    }

    return std::make_unique<RegularFileInputStream> (descriptor, (juce::int64) status.st_size);
}

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto stream = openRegularFile (file, maxBytes);
    if (stream == nullptr)
        return false;

    // The length has passed the maxBytes check, so the limit also bounds this allocation.
    bytes.setSize ((size_t) stream->getTotalLength());
    auto* out = static_cast<char*> (bytes.getData());
    for (size_t done = 0; done < bytes.getSize();)
    {
        // read counts in int, so large files go in pieces of at most 1 GiB: 2.5 GiB takes reads of
        // 1, 1 and 0.5 GiB.
        const auto part = (int) juce::jmin (bytes.getSize() - done, (size_t) (1 << 30));
        if (stream->read (out + done, part) != part)
        {
            bytes.reset();   // the file shrank while being read
            return false;
        }
        done += (size_t) part;
    }
    return true;
}

bool readRegularTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    text.clear();
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, maxBytes, bytes))
        return false;
    const auto valid = utf8Text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    text = valid.value_or (juce::String());
    return valid.has_value();
}
}
