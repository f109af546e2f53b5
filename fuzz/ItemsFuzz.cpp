// A level's items file.
#include "fuzz/FuzzHarness.h"
#include "game/ItemTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    // The table reads by folder and name, so the input must be on file before LoadFile runs.
    FuzzHarness::Get().WriteData("level_00/items.xml", data, size);
    ItemTable table;
    table.LoadFile("level_00", "items.xml");
    return 0;
}
