// JPEG, TGA and BMP pictures through the codec the first bytes choose, as the resource manager does.
#include "fuzz/FuzzHarness.h"
#include "graphics/BmpCodec.h"
#include "graphics/JpegCodec.h"
#include "graphics/TgaCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    DataBuffer bytes;
    if (size == 0 || size > 0xFFFFFFFFu || !bytes.Resize(static_cast<u32>(size))) {
        return 0;
    }
    std::memcpy(bytes.Data(), data, size);
    Bitmap picture;
    if (data[0] == 0xFF) {
        JpegCodec().Decode(bytes, picture);
    } else if (data[0] == 'B') {
        BmpCodec().Decode(bytes, picture);
    } else {
        TgaCodec().Decode(bytes, picture);
    }
    return 0;
}
