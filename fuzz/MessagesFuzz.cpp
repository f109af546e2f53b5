// The messages file of the system folder.
#include "fuzz/FuzzHarness.h"
#include "game/MessageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("System/messages.xml", data, size);
    MessageTable table;
    table.Load();
    return 0;
}
