// Fuzz target of the "KSM10" mask set reader and of the JPEG masks it hands to the overlay.

#include "graphics/JpegCodec.h"
#include "gui/TransData.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "tools/common/ToolFiles.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size)
{
    const std::vector<u8> bytes(data, data + size);
    ByteStream stream(bytes);
    std::vector<MaskRecord> records;
    if (!ReadMaskSet(stream, records)) {
        return 0;
    }
    const JpegCodec codec;
    for (const MaskRecord& record : records) {
        DataBuffer bytes;
        if (record.image.empty() || !bytes.Resize(static_cast<u32>(record.image.size()))) {
            continue;
        }
        std::memcpy(bytes.Data(), record.image.data(), record.image.size());
        Bitmap mask;
        codec.Decode(bytes, mask);
    }
    return 0;
}
