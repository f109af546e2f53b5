// The cursors list.
#include "fuzz/FuzzHarness.h"
#include "gui/CursorManager.h"

// Stores the input as the cursors file, then loads it by its backslash path into a fresh
// CursorManager.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("System/cursors/cursors.xml", data, size);
    CursorManager cursors;
    cursors.Load("system\\cursors\\cursors.xml");
    return 0;
}
