// The dialogue node file on any bytes, entered and played up to the opening of its movies; the
// topics whose variable is "a" or "b" are offered.
#include "fuzz/FuzzHarness.h"
#include "scene/DialogueNode.h"
#include "tests/support/FakeGame.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    FuzzHarness& harness = FuzzHarness::Get();
    harness.ShowSubtitles();
    harness.WriteData("level_00/dlg/dialogue.xml", data, size);
    FakeGame game;
    game.DeclareVariable("a", 1);
    game.DeclareVariable("b", 1);
    g_game = &game;
    {
        const std::unique_ptr<DialogueNode> node(LoadDialogueNode("level_00\\dlg\\dialogue.xml"));
        if (node != nullptr) {
            node->Enter();
            node->Render();
            node->OnMenuSelect("dialogue", 0);
            node->Render();
            node->OnMenuSelect("dialogue", -1);
            node->Unload();
        }
    }
    g_game = nullptr;
    return 0;
}
