#pragma once

#include "graphics/ImageCodec.h"

// Windows bitmap files: uncompressed, stored bottom-up.
class BmpCodec : public ImageCodec {
public:
    // A 24- or 32-bit bitmap as a file of the same depth; rows padded to 4 bytes with zeroes.
    bool Encode(DataBuffer& out, const Bitmap& in) const override;
    // 24-bit files with one plane and no compression into 24-bit bitmaps. False for other files,
    // negative (top-down) heights, and pixel rows that pass the end of the file.
    bool Decode(const DataBuffer& in, Bitmap& out) const override;
};
