// Fuzz target of the translation overlay's texts file reader.

#include "gui/TransData.h"
#include "tools/common/ToolFiles.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size)
{
    const std::vector<u8> bytes(data, data + size);
    ByteStream stream(bytes);
    std::vector<OverlayText> texts;
    ReadOverlayTexts(stream, texts);
    return 0;
}
