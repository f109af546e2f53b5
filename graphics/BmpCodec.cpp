/*
 * Turns bitmaps into Windows BMP file bytes and back. Encoding builds the headers first, which
 * also vets the size, then copies the rows in after them; decoding checks the headers and the room
 * for the rows before it creates the output. Both directions reverse the row order.
 */
#include "graphics/BmpCodec.h"

#include "graphics/ImageBytes.h"
#include "graphics/PictureSize.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <cstring>
#include <limits>

namespace {

constexpr u32 kFileHeaderSize = 14;
constexpr u32 kInfoHeaderSize = 40;
static_assert(kFileHeaderSize + kInfoHeaderSize == kBmpHeadersSize);

// Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels at 24 bits are 15
// bytes, 18 after the addition, 16 as the result.
u64 PaddedRow(const i32 width, const i32 bpp)
{
    return (static_cast<u64>(width) * static_cast<u64>(bpp / 8) + 3) & ~u64{3};
}

}  // namespace

bool WriteBmpHeaders(u8* const out, const i32 width, const i32 height, const i32 bpp)
{
    const u64 imageSize = PaddedRow(width, bpp) * static_cast<u64>(height);
    if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32) ||
        imageSize > std::numeric_limits<u32>::max() - kBmpHeadersSize) {
        return false;
    }
    // Fields not stored below stay zero, among them the one at offset 30, which Decode requires to
    // be zero.
    std::memset(out, 0, kBmpHeadersSize);
    out[0] = 'B';
    out[1] = 'M';
    StoreU32(out + 2, kBmpHeadersSize + static_cast<u32>(imageSize));
    StoreU32(out + 10, kBmpHeadersSize);
    StoreU32(out + 14, kInfoHeaderSize);
    StoreU32(out + 18, static_cast<u32>(width));
    StoreU32(out + 22, static_cast<u32>(height));
    StoreU16(out + 26, 1);
    StoreU16(out + 28, static_cast<u16>(bpp));
    StoreU32(out + 34, static_cast<u32>(imageSize));
    return true;
}

bool BmpCodec::Encode(DataBuffer& out, const Bitmap& in) const
{
    if (!in.HasPixels() || (in.Bpp() != 24 && in.Bpp() != 32)) {
        return false;
    }
    const u64 rowSize = PaddedRow(in.Width(), in.Bpp());
    const u64 imageSize = rowSize * static_cast<u64>(in.Height());
    u8 headers[kBmpHeadersSize];
    // The headers come first because they reject sizes past 32 bits, so the cast of imageSize for
    // Resize loses nothing.
    if (!WriteBmpHeaders(headers, in.Width(), in.Height(), in.Bpp()) ||
        !out.Resize(kBmpHeadersSize + static_cast<u32>(imageSize))) {
        return false;
    }
    std::memcpy(out.Data(), headers, kBmpHeadersSize);
    const u64 pixelBytes = static_cast<u64>(in.Width()) * static_cast<u64>(in.Bpp() / 8);
    for (i32 row = 0; row < in.Height(); ++row) {
        u8* target = out.Data() + kBmpHeadersSize + static_cast<u64>(row) * rowSize;
        // With 3 rows, file row 0 takes bitmap row 2. The source advances by the bitmap's own
        // pitch, which need not equal rowSize.
        const u8* source = in.Pixels() + static_cast<u64>(in.Height() - 1 - row) * static_cast<u64>(in.Pitch());
        std::memcpy(target, source, pixelBytes);
        std::memset(target + pixelBytes, 0, rowSize - pixelBytes);
    }
    return true;
}

bool BmpCodec::Decode(const DataBuffer& in, Bitmap& out) const
{
    if (in.Size() < kBmpHeadersSize) {
        return false;
    }
    const u8* file = in.Data();
    const u32 pixelOffset = LoadU32(file + 10);
    const i32 width = LoadI32(file + 18);
    const i32 height = LoadI32(file + 22);
    if (file[0] != 'B' || file[1] != 'M' || LoadU16(file + 26) != 1 || LoadU16(file + 28) != 24 ||
        LoadU32(file + 30) != 0 || width <= 0 || height <= 0 || !PictureSizeFits(width, height, PictureName())) {
        return false;
    }
    const u64 pitch = PaddedRow(width, 24);
    // Summed in 64 bits, so a huge offset in the header cannot wrap round and pass.
    if (static_cast<u64>(pixelOffset) + pitch * static_cast<u64>(height) > in.Size()) {
        return false;
    }
    if (!out.Create(width, height, 24)) {
        return false;
    }
    for (i32 row = 0; row < height; ++row) {
        const u8* source = file + pixelOffset + static_cast<u64>(row) * pitch;
        // Copies the padding too, and so relies on a 24-bit Bitmap keeping its rows pitch bytes
        // apart.
        std::memcpy(out.Pixels() + static_cast<u64>(height - 1 - row) * pitch, source, pitch);
    }
    return true;
}
