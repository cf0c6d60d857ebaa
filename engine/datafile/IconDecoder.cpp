/*
 * Turns PNG bytes into a JUCE image with premultiplied alpha through libpng's two-step read. The
 * first step yields the dimensions, which must pass the size limit and the budget before pixels
 * are allocated; the finishing step then writes straight into the image's own memory. The file
 * variant loads the bytes, makes a budget from their number and takes the same path.
 */
#include "engine/datafile/IconDecoder.h"

#include "engine/datafile/ToneFileFormat.h"
#include "platform/RegularFile.h"

#include <png.h>

#include <cstring>

namespace MorvellanDataFile
{
    juce::Image decodeIconPng (const void* data, size_t size, int maxDimension, DecodeBudget& budget)
    {
        png_image png;
        std::memset (&png, 0, sizeof (png));
        png.version = PNG_IMAGE_VERSION;

        // libpng's simplified API catches its own errors and reports them as 0.
        if (size == 0 || png_image_begin_read_from_memory (&png, data, size) == 0)
            return {};

        // The cast comes first so that the product is formed in 64 bits; 2048 by 2048 pixels take
        // 16777216 bytes.
        if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxDimension
            || png.height > (png_uint_32) maxDimension
            || ! budget.take ((juce::int64) png.width * png.height * (juce::int64) sizeof (juce::PixelARGB)))
        {
            // The finishing call, which would otherwise release libpng's state, is not reached on
            // this path.
            png_image_free (&png);
            return {};
        }

        // PixelARGB lies in memory as B, G, R, A on little-endian machines, A, R, G, B otherwise.
        png.format = juce::ByteOrder::isBigEndian() ? PNG_FORMAT_ARGB : PNG_FORMAT_BGRA;
        juce::Image image (juce::Image::ARGB, (int) png.width, (int) png.height, false);
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            if (png_image_finish_read (&png, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
                return {};

            // PNG stores straight alpha, while JUCE's ARGB images hold premultiplied colour.
            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->premultiply();
        }
        return image;
    }

    juce::Image readIconFile (const juce::File& file)
    {
        juce::MemoryBlock png;
        if (! Morvellan::Platform::readRegularFile (file, Limits::maxIconBytes, png))
            return {};
        DecodeBudget budget (DecodeBudget::forFileSize ((juce::int64) png.getSize()));
        return decodeIconPng (png.getData(), png.getSize(), Limits::maxIconDimension, budget);
    }
}
