#pragma once

#include "platform/Types.h"

class Bitmap;
class DataBuffer;

// Turns file bytes into bitmaps and back. Codecs are small objects made where they are needed.
// Decode refuses a picture of more than kMostPicturePixels (graphics/PictureSize.h) before
// allocating for it, and says so, by the picture's name.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    virtual bool Encode(DataBuffer& out, const Bitmap& in) const = 0;
    virtual bool Decode(const DataBuffer& in, Bitmap& out) const = 0;
    // False when the codec has no quality setting.
    virtual bool SetQuality(i32 /*quality*/) { return false; }

    // The name a refused picture is said by (not copied: it must outlive the decodes); null
    // says "a picture".
    void SetPictureName(const char* name) { pictureName = name; }

protected:
    const char* PictureName() const { return pictureName; }

private:
    const char* pictureName = nullptr;
};
