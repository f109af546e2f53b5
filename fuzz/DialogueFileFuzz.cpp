// The dialogue node file on any bytes.
#include "fuzz/FuzzDataFolder.h"
#include "scene/DialogueNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    static FuzzDataFolder folder;
    folder.Write("level_00/dlg/dialogue.xml", data, size);
    const std::unique_ptr<DialogueNode> node(LoadDialogueNode("level_00\\dlg\\dialogue.xml"));
    if (node != nullptr) {
        node->OnMenuSelect("dialogue", 0);
        node->OnMenuSelect("dialogue", -1);
    }
    return 0;
}
