#pragma once

#include "graphics/ImageCodec.h"

// Truevision TGA, true colour: image types 2 (raw) and 10 (run-length), 24 or 32 bits.
class TgaCodec : public ImageCodec {
public:
    // Not supported.
    bool Encode(DataBuffer& out, const Bitmap& in) const override;
    // The first stored row is the bottom row; 32-bit files give 32-bit bitmaps. False for other
    // types and depths, and for pixel data that ends before the picture does.
    bool Decode(const DataBuffer& in, Bitmap& out) const override;
};
