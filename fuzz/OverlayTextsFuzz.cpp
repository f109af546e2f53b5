// Fuzz target of the translation overlay's texts file reader.

#include "fuzz/FuzzStream.h"
#include "gui/TransData.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size)
{
    FuzzStream stream(data, size);
    std::vector<OverlayText> texts;
    ReadOverlayTexts(stream, texts);
    return 0;
}
