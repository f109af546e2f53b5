#pragma once

#include "platform/Types.h"

class Bitmap;
class DataBuffer;

// Turns file bytes into bitmaps and back. Codecs are small objects made where they are needed.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    virtual bool Encode(DataBuffer& out, const Bitmap& in) const = 0;
    virtual bool Decode(const DataBuffer& in, Bitmap& out) const = 0;
    // False when the codec has no quality setting.
    virtual bool SetQuality(i32 /*quality*/) { return false; }
};
