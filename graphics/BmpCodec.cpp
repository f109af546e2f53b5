#include "graphics/BmpCodec.h"

#include "graphics/ImageBytes.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <cstring>
#include <limits>

namespace {

constexpr u32 kFileHeaderSize = 14;
constexpr u32 kInfoHeaderSize = 40;
constexpr u32 kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

u64 PaddedRow(const i32 width, const i32 bpp)
{
    return (static_cast<u64>(width) * static_cast<u64>(bpp / 8) + 3) & ~u64{3};
}

void WriteHeaders(u8* out, const Bitmap& in, const u32 imageSize)
{
    std::memset(out, 0, kHeadersSize);
    out[0] = 'B';
    out[1] = 'M';
    StoreU32(out + 2, kHeadersSize + imageSize);
    StoreU32(out + 10, kHeadersSize);
    StoreU32(out + 14, kInfoHeaderSize);
    StoreU32(out + 18, static_cast<u32>(in.Width()));
    StoreU32(out + 22, static_cast<u32>(in.Height()));
    StoreU16(out + 26, 1);
    StoreU16(out + 28, static_cast<u16>(in.Bpp()));
    StoreU32(out + 34, imageSize);
}

}  // namespace

bool BmpCodec::Encode(DataBuffer& out, const Bitmap& in) const
{
    if (!in.HasPixels() || (in.Bpp() != 24 && in.Bpp() != 32)) {
        return false;
    }
    const u64 rowSize = PaddedRow(in.Width(), in.Bpp());
    const u64 imageSize = rowSize * static_cast<u64>(in.Height());
    if (imageSize > std::numeric_limits<u32>::max() - kHeadersSize) {
        return false;
    }
    if (!out.Resize(kHeadersSize + static_cast<u32>(imageSize))) {
        return false;
    }
    WriteHeaders(out.Data(), in, static_cast<u32>(imageSize));
    const u64 pixelBytes = static_cast<u64>(in.Width()) * static_cast<u64>(in.Bpp() / 8);
    for (i32 row = 0; row < in.Height(); ++row) {
        u8* target = out.Data() + kHeadersSize + static_cast<u64>(row) * rowSize;
        const u8* source = in.Pixels() + static_cast<u64>(in.Height() - 1 - row) * static_cast<u64>(in.Pitch());
        std::memcpy(target, source, pixelBytes);
        std::memset(target + pixelBytes, 0, rowSize - pixelBytes);
    }
    return true;
}

bool BmpCodec::Decode(const DataBuffer& in, Bitmap& out) const
{
    if (in.Size() < kHeadersSize) {
        return false;
    }
    const u8* file = in.Data();
    const u32 pixelOffset = LoadU32(file + 10);
    const i32 width = LoadI32(file + 18);
    const i32 height = LoadI32(file + 22);
    if (file[0] != 'B' || file[1] != 'M' || LoadU16(file + 26) != 1 || LoadU16(file + 28) != 24 ||
        LoadU32(file + 30) != 0 || width <= 0 || height <= 0) {
        return false;
    }
    const u64 pitch = PaddedRow(width, 24);
    if (static_cast<u64>(pixelOffset) + pitch * static_cast<u64>(height) > in.Size()) {
        return false;
    }
    if (!out.Create(width, height, 24)) {
        return false;
    }
    for (i32 row = 0; row < height; ++row) {
        const u8* source = file + pixelOffset + static_cast<u64>(row) * pitch;
        std::memcpy(out.Pixels() + static_cast<u64>(height - 1 - row) * pitch, source, pitch);
    }
    return true;
}
