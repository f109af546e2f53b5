// A level's dialogue index.
#include "fuzz/FuzzHarness.h"
#include "game/DialogueIndex.h"

// Stores the input as level_00's index file, then has a fresh DialogueIndex load that level by
// name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("level_00/Dialogue/dialogues.xml", data, size);
    DialogueIndex index;
    index.Load("level_00");
    return 0;
}
