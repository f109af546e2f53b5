#pragma once

#include "graphics/ImageCodec.h"
#include "platform/Bitmap.h"

// JPEG through the JPEG library: 24-bit blue-green-red bitmaps in, baseline YCbCr 4:1:1 out.
class JpegCodec : public ImageCodec {
public:
    // 24-bit bitmaps only; the output buffer grows until the encoded picture fits.
    bool Encode(DataBuffer& out, const Bitmap& in) const override;
    // A grey or YCbCr JPEG into a 24-bit bitmap of its size with padded rows; false before
    // allocating for a size past the limit or more pixels than its bytes can code.
    bool Decode(const DataBuffer& in, Bitmap& out) const override;
    bool SetQuality(i32 value) override;
    // Decode refuses, without a word, a picture that declares more than width x height, or more
    // pixels than the given count, before allocating for it.
    void LimitSize(i32 width, i32 height);
    void LimitPixels(u64 pixels);

    i32 Quality() const { return quality; }

private:
    i32 quality = 100;
    i32 maxWidth = kMaxBitmapSide;
    i32 maxHeight = kMaxBitmapSide;
    u64 maxPixels = ~u64{0};
};

// The encoder's first buffer: max(3072, 1.5 x pitch x height) bytes.
u64 JpegFirstBufferSize(i32 pitch, i32 height);
