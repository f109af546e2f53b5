// The fonts list.
#include "fuzz/FuzzHarness.h"
#include "gui/FontTable.h"

// Stores the input as the list file, then loads it into a new FontTable each time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("fonts/fonts.xml", data, size);
    FontTable table;
    table.Load("fonts\\fonts.xml");
    return 0;
}
