// "KAN10" animations: the header, then every frame decoded.
#include "fuzz/FuzzHarness.h"
#include "graphics/AnimatedImage.h"
#include "graphics/TiledImage.h"
#include "tests/platform/files/StringStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    // The stream is given a string of its own, built from the input's bytes.
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    AnimatedImage animation;
    if (!animation.Read(stream)) {
        return 0;
    }
    // Reached only once Read has accepted the input; frames go in ascending order, and a count of
    // zero decodes none.
    for (i32 index = 0; index < animation.FrameCount(); ++index) {
        animation.DecodeFrame(index);
    }
    return 0;
}
