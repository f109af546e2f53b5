/*
 * Turns a true-colour TGA held in memory into a bitmap. Decode checks the header, the picture size
 * and the data length before it allocates, then hands the bytes after the 18-byte header to the
 * raw or the run-length reader. Both readers push pixels through one PixelSink, which holds the
 * write position and tells them when the picture is full.
 */
#include "graphics/TgaCodec.h"

#include "graphics/ImageBytes.h"
#include "graphics/PictureSize.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kHeaderSize = 18;
constexpr u8 kTypeRaw = 2;
constexpr u8 kTypeRunLength = 10;

// Writes pixels in file order: rows from the bottom up, left to right.
class PixelSink {
public:
    PixelSink(Bitmap& bitmap, const u32 bytesPerPixel)
        : bitmap(bitmap),
          bytesPerPixel(bytesPerPixel),
          total(static_cast<u64>(bitmap.Width()) * static_cast<u64>(bitmap.Height()))
    {
    }

    u64 Left() const { return total - written; }

    // Must not be called once Left is 0: the unsigned row below would wrap past zero and point
    // outside the bitmap.
    void Put(const u8* pixel)
    {
        const u64 width = static_cast<u64>(bitmap.Width());
        // In a picture 4 wide and 3 high, pixel 5 lands in row 3 - 1 - 5 / 4 = 1, column 5 % 4 =
        // 1.
        const u64 row = static_cast<u64>(bitmap.Height()) - 1 - written / width;
        const u64 column = written % width;
        u8* target = bitmap.Pixels() + row * static_cast<u64>(bitmap.Pitch()) + column * bytesPerPixel;
        std::memcpy(target, pixel, bytesPerPixel);
        ++written;
    }

private:
    Bitmap& bitmap;
    const u32 bytesPerPixel;
    const u64 total;
    u64 written = 0;
};

bool DecodeRaw(const u8* data, const u64 size, PixelSink& sink, const u32 bytesPerPixel)
{
    // The division drops a partial last pixel: 11 bytes at 3 per pixel count as 3 pixels.
    if (size / bytesPerPixel < sink.Left()) {
        return false;
    }
    for (const u8* pixel = data; sink.Left() > 0; pixel += bytesPerPixel) {
        sink.Put(pixel);
    }
    return true;
}

// Runs are cut at the picture's end; packets that pass the data's end fail.
bool DecodeRunLength(const u8* data, const u64 size, PixelSink& sink, const u32 bytesPerPixel)
{
    u64 position = 0;
    while (sink.Left() > 0) {
        if (position >= size) {
            return false;
        }
        const u8 header = data[position++];
        // The low seven bits hold the count less one: 0x82 is one pixel repeated 3 times, 0x02 is
        // 3 separate pixels. Cutting the count before the size test means a raw packet needs bytes
        // only for the pixels still wanted.
        const u64 count = std::min<u64>((header & 0x7F) + 1, sink.Left());
        const bool repeated = header >= 0x80;
        const u64 packetBytes = repeated ? bytesPerPixel : count * bytesPerPixel;
        if (size - position < packetBytes) {
            return false;
        }
        for (u64 i = 0; i < count; ++i) {
            sink.Put(data + position + (repeated ? 0 : i * bytesPerPixel));
        }
        position += packetBytes;
    }
    return true;
}

// The fewest data bytes that can hold the pixels: raw, or packets of 128 repeated pixels.
u64 SmallestData(const u8 imageType, const u64 pixelCount, const u32 bytesPerPixel)
{
    if (imageType == kTypeRaw) {
        return pixelCount * bytesPerPixel;
    }
    // 300 pixels of 3 bytes need (300 + 127) / 128 = 3 packets of 4 bytes, so 12 bytes.
    return (pixelCount + 127) / 128 * (1 + bytesPerPixel);
}

}  // namespace

bool TgaCodec::Encode(DataBuffer& /*out*/, const Bitmap& /*in*/) const
{
    return false;
}

bool TgaCodec::Decode(const DataBuffer& in, Bitmap& out) const
{
    if (in.Size() < kHeaderSize) {
        return false;
    }
    const u8* header = in.Data();
    const u8 colourMapType = header[1];
    const u8 imageType = header[2];
    const u8 bitsPerPixel = header[16];
    if (colourMapType != 0 || (imageType != kTypeRaw && imageType != kTypeRunLength) ||
        (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        return false;
    }
    const u16 width = LoadU16(header + 12);
    const u16 height = LoadU16(header + 14);
    const u32 bytesPerPixel = bitsPerPixel / 8;
    const u8* data = in.Data() + kHeaderSize;
    const u64 size = in.Size() - kHeaderSize;
    // Create comes last in the chain, so a header that promises more pixels than the data could
    // hold costs no allocation.
    if (!PictureSizeFits(width, height, PictureName()) ||
        size < SmallestData(imageType, u64{width} * height, bytesPerPixel) ||
        !out.Create(width, height, bitsPerPixel)) {
        return false;
    }
    PixelSink sink(out, bytesPerPixel);
    const bool decoded = imageType == kTypeRaw ? DecodeRaw(data, size, sink, bytesPerPixel)
                                               : DecodeRunLength(data, size, sink, bytesPerPixel);
    if (!decoded) {
        // Run-length data can pass the smallest-size test and still end midway; the pixels written
        // until then are dropped.
        out.Free();
    }
    return decoded;
}
