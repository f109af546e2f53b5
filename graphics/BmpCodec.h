#pragma once

#include "graphics/ImageCodec.h"

// The file and information headers of a Windows bitmap file, before its pixel rows.
inline constexpr u32 kBmpHeadersSize = 54;

// The headers of a file of width x height at 24 or 32 bits, rows bottom-up and padded to 4 bytes;
// false when the file could not be written in 4 GB.
bool WriteBmpHeaders(u8* out, i32 width, i32 height, i32 bpp);

// Windows bitmap files: uncompressed, stored bottom-up.
class BmpCodec : public ImageCodec {
public:
    // A 24- or 32-bit bitmap as a file of the same depth; rows padded to 4 bytes with zeroes.
    bool Encode(DataBuffer& out, const Bitmap& in) const override;
    // 24-bit files with one plane and no compression into 24-bit bitmaps. False for other files,
    // negative (top-down) heights, and pixel rows that pass the end of the file.
    bool Decode(const DataBuffer& in, Bitmap& out) const override;
};
