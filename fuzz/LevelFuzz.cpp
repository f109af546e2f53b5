// The level file with the tables it names.
#include "fuzz/FuzzHarness.h"
#include "game/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("level_00/level.xml", data, size);
    Level level;
    level.SetCatalogueEntry("Fuzz", "level_00");
    level.Load();
    return 0;
}
