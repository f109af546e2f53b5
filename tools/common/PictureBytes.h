#pragma once

#include "graphics/BmpCodec.h"
#include "graphics/JpegCodec.h"
#include "graphics/TgaCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <cstring>

// A BMP, TGA or JPEG picture, its codec chosen by its first bytes as the data tools read their
// inputs. A picture past the codecs' bound is refused and said on standard error by name.
inline bool DecodePictureBytes(const DataBuffer& bytes, const char* const name, Bitmap& out)
{
    const auto startsWith = [&bytes](const char* const prefix) {
        const std::size_t length = std::strlen(prefix);
        return bytes.Size() >= length && std::memcmp(bytes.Data(), prefix, length) == 0;
    };
    JpegCodec jpeg;
    BmpCodec bmp;
    TgaCodec tga;
    ImageCodec& codec = startsWith("\xFF\xD8") ? static_cast<ImageCodec&>(jpeg)
                        : startsWith("BM")     ? static_cast<ImageCodec&>(bmp)
                                               : static_cast<ImageCodec&>(tga);
    codec.SetPictureName(name);
    return codec.Decode(bytes, out);
}
