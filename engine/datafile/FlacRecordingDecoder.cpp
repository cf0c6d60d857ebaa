/*
 * Decodes a FLAC stream into separate 32-bit channels and accepts it only if it is complete.
 * libFLAC drives the work through callbacks that pull bytes from the stream, take the stream
 * information and append each frame. The stream information has to arrive before the first frame,
 * as it sets the format and the length that later frames are held to. Callbacks record trouble in
 * a flag, and the verdict falls at the end; after a failure the recording may be partly filled.
 */
#include "engine/datafile/FlacRecordingDecoder.h"

#include "engine/datafile/ToneFileFormat.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <memory>

namespace MorvellanDataFile
{
namespace
{
    // libFLAC's decoder, fed from a JUCE stream. Unlike JUCE's FLAC reader, which fills what
    // does not decode with silence, it tells a stream that ends early from a complete one.
    class Decoding
    {
    public:
        Decoding (juce::InputStream& input, SourceRecording& target, DecodeBudget& budgetToUse)
            : in (input), recording (target), budget (budgetToUse) {}

        bool run()
        {
            const std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)>
                decoder (FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
            // The null callbacks are those for seeking, position, length and end of file; libFLAC
            // can do without them when it only decodes forwards.
            if (decoder == nullptr
                || FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, nullptr,
                                                     writeFrame, takeMetadata, noteError, this)
                       != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                return false;

            FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
            // The state has to be read before finish, which resets the decoder. The result of the
            // processing call is not needed, since the state and the flags tell more.
            const auto ended = FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
            FLAC__stream_decoder_finish (decoder.get());

            // A claim of 0 means the length is unknown, so only a real claim is compared: 48000
            // claimed and 44000 decoded is a failure.
            if (! ended || failed || ! haveInfo || (claimed > 0 && decoded != claimed))
                return false;
            recording.lengthInSamples = (uint32_t) decoded;
            return true;
        }

    private:
        static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
        {
            auto& in = static_cast<Decoding*> (self)->in;
            // At most 65536 bytes per call, which also keeps the size within an int; libFLAC calls
            // again for more. A read error counts as the end of the stream, and the checks in run
            // then decide.
            const auto got = in.read (buffer, (int) std::min<size_t> (*bytes, 1 << 16));
            *bytes = got > 0 ? (size_t) got : 0;
            return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }

        static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
        {
            if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
                static_cast<Decoding*> (self)->takeStreamInfo (metadata->data.stream_info);
        }

        static FLAC__StreamDecoderWriteStatus writeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                          const FLAC__int32* const buffer[], void* self)
        {
            // Aborting leaves the decoder in a state other than end of stream, so run fails too.
            return static_cast<Decoding*> (self)->append (frame->header, buffer)
                       ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                       : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
        {
            // libFLAC looks for the next frame after an error and may still reach the end, so the
            // error has to be remembered here.
            static_cast<Decoding*> (self)->failed = true;
        }

        void takeStreamInfo (const FLAC__StreamMetadata_StreamInfo& info)
        {
            // Samples are counted per channel: 48000 in stereo are 96000 values and cost 384000
            // bytes of budget. The budget comes last in the test, so information refused for
            // another reason costs nothing. A second stream information block is refused through
            // haveInfo.
            claimed = info.total_samples;
            const auto channels = (juce::int64) info.channels;
            // A known length is paid for at once, so that a claim beyond the file's means fails
            // before anything is decoded; an unknown one is paid for frame by frame.
            if (haveInfo || channels < 1 || channels > maxChannels || claimed * (uint64_t) channels > (uint64_t) Limits::maxSourceSamples
                || ! budget.take ((juce::int64) claimed * channels * (juce::int64) sizeof (int32_t)))
            {
                // This callback cannot stop the decoder; the next frame does, when append sees the
                // flag.
                failed = true;
                return;
            }

            haveInfo = true;
            recording.channelCount = info.channels;
            recording.bitsPerSample = info.bits_per_sample;
            recording.sampleRate = (double) info.sample_rate;
            recording.channels.assign (info.channels, {});
            // Reserved only after the budget has paid for it. With an unknown length this reserves
            // nothing and the channels grow as frames arrive.
            for (auto& channel : recording.channels)
                channel.reserve ((size_t) claimed);
        }

        bool append (const FLAC__FrameHeader& header, const FLAC__int32* const buffer[])
        {
            const auto count = (uint64_t) header.blocksize;
            // Channel count and bit depth must match the stream information, since the loops index
            // buffer by the recording's channel count and the recording has a single depth. With
            // 12000 claimed and 8192 decoded, a block of 4096 would reach 12288 and is refused.
            if (failed || ! haveInfo || header.channels != recording.channelCount
                || header.bits_per_sample != recording.bitsPerSample
                || (claimed > 0 ? decoded + count > claimed
                                : (decoded + count) * recording.channelCount > (uint64_t) Limits::maxSourceSamples
                                      || ! budget.take ((juce::int64) (count * recording.channelCount * sizeof (int32_t)))))
            {
                failed = true;
                return false;
            }

            // Left-aligned, as full-scale 32-bit samples.
            const auto shift = 32u - juce::jlimit (1u, 32u, header.bits_per_sample);
            // A 16-bit 0x1234 is shifted by 16 to 0x12340000, and -1 becomes -65536. The cast to
            // unsigned keeps the shift of negative samples well defined.
            for (uint32_t c = 0; c < recording.channelCount; ++c)
                for (uint32_t i = 0; i < header.blocksize; ++i)
                    recording.channels[c].push_back ((int32_t) ((uint32_t) buffer[c][i] << shift));
            // Counted once per block, not per channel, to match the unit of claimed.
            decoded += count;
            return true;
        }

        static constexpr juce::int64 maxChannels = 8;

        juce::InputStream& in;
        SourceRecording& recording;
        DecodeBudget& budget;
        uint64_t claimed = 0, decoded = 0;
        bool haveInfo = false, failed = false;
    };
}

bool decodeFlacRecording (juce::InputStream& flac, SourceRecording& recording, DecodeBudget& budget)
{
    return Decoding (flac, recording, budget).run();
}
}
