// "KIM10" tiled pictures, read and uploaded to the recording device.
#include "fuzz/FuzzHarness.h"
#include "graphics/TiledImage.h"
#include "tests/platform/files/StringStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    TiledImage image;
    if (image.Read(stream)) {
        image.Upload(false);
    }
    return 0;
}
