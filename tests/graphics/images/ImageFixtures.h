/*
 * Shared building blocks for the image tests: bitmaps computed from the pixel position, TGA and
 * JPEG files made in memory, and conversions between byte vectors, DataBuffer and Stream.
 * MakeBitmap is the base of the solid and gradient pictures, and PixelAt finds a pixel with the
 * same arithmetic. Colours are stored as blue, green, red throughout.
 */
#pragma once

#include "graphics/ImageBytes.h"
#include "graphics/JpegCodec.h"
#include "graphics/TiledImageWriter.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace image_test {

using Bytes = std::vector<u8>;

// A read-only stream over bytes in memory.
class BytesStream : public Stream {
public:
    explicit BytesStream(Bytes content) : bytes(std::move(content)) {}

    bool Open(const char*, i32) override { return false; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        // The position never passes the size, because Seek clamps it, so the subtraction cannot
        // wrap. With 20 bytes and position 15, a request for 10 gives 5.
        const u32 moved = std::min(count, GetSize() - position);
        std::memcpy(buffer, bytes.data() + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(const i32 offset, const i32 origin) override
    {
        // An origin other than current or end counts from the start. The sum is made in 64 bits so
        // that a negative offset stays negative until it is clamped to 0.
        const i64 base = origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? GetSize() : 0);
        position = static_cast<u32>(std::clamp<i64>(base + offset, 0, GetSize()));
        return position;
    }

private:
    Bytes bytes;
    u32 position = 0;
};

inline DataBuffer BufferOf(const Bytes& bytes)
{
    DataBuffer buffer;
    buffer.Resize(static_cast<u32>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer.Data());
    return buffer;
}

inline Bytes BytesOf(const DataBuffer& buffer)
{
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

// Blue, green, red (and alpha) of each pixel from a function of its place.
struct Pixel {
    u8 b = 0;
    u8 g = 0;
    u8 r = 0;
    u8 a = 255;
};

inline Bitmap MakeBitmap(const i32 width, const i32 height, const i32 bpp,
                         const std::function<Pixel(i32, i32)>& colour)
{
    Bitmap bitmap(width, height, bpp);
    for (i32 y = 0; y < height; ++y) {
        for (i32 x = 0; x < width; ++x) {
            const Pixel pixel = colour(x, y);
            // Row starts come from the pitch, since rows can carry padding after their last pixel.
            u8* target = bitmap.Pixels() + y * bitmap.Pitch() + bpp / 8 * x;
            target[0] = pixel.b;
            target[1] = pixel.g;
            target[2] = pixel.r;
            if (bpp == 32) {
                target[3] = pixel.a;
            }
        }
    }
    return bitmap;
}

inline Bitmap SolidBitmap(const i32 width, const i32 height, const Pixel pixel)
{
    return MakeBitmap(width, height, 24, [pixel](i32, i32) { return pixel; });
}

// A smooth picture that JPEG keeps close.
inline Bitmap GradientBitmap(const i32 width, const i32 height)
{
    return MakeBitmap(width, height, 24, [width, height](const i32 x, const i32 y) {
        // The max keeps a picture one pixel wide from dividing by zero. For width 5 the blue
        // values are 0, 63, 127, 191 and 255.
        const u8 blue = static_cast<u8>(255 * x / std::max(1, width - 1));
        const u8 green = static_cast<u8>(255 * y / std::max(1, height - 1));
        return Pixel{blue, green, 128, 255};
    });
}

// A true-colour TGA file of image type 2 or 10 around the pixel data.
inline Bytes TgaFile(const u8 type, const u8 bpp, const u16 width, const u16 height, const Bytes& data,
                     const u8 colourMapType = 0)
{
    // Header bytes not set below stay zero: there is no identification field, so the pixel data
    // follows directly, and the rows run from the bottom up.
    Bytes file(18, 0);
    file[1] = colourMapType;
    file[2] = type;
    StoreU16(file.data() + 12, width);
    StoreU16(file.data() + 14, height);
    file[16] = bpp;
    AppendBytes(file, data.data(), data.size());
    return file;
}

inline Bytes EncodeJpeg(const Bitmap& bitmap, const i32 quality = 100)
{
    JpegCodec codec;
    codec.SetQuality(quality);
    DataBuffer out;
    codec.Encode(out, bitmap);
    return BytesOf(out);
}

// Does no range check. An x equal to the width gives the end of the row's pixels, which row
// comparisons use as their end pointer.
inline const u8* PixelAt(const Bitmap& bitmap, const i32 x, const i32 y)
{
    return bitmap.Pixels() + y * bitmap.Pitch() + bitmap.Bpp() / 8 * x;
}

}  // namespace image_test
