// A document of a level's globals, its title read as the notebook lists it.
#include "fuzz/FuzzHarness.h"
#include "game/GlobalsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("level_00/Globals/letter.xml", data, size);
    GlobalsTable documents;
    documents.Add("level_00", "letter");
    return 0;
}
