// A level's content file.
#include "fuzz/FuzzHarness.h"
#include "game/LevelContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("level_00/content.xml", data, size);
    // A local object, unlike the global g_levelContent, so its entries end with this run.
    LevelContent content;
    content.Load("level_00");
    return 0;
}
