// A model description (".kmd" XML with its records and materials) on any bytes, loaded by path
// as a scene loads it (through the file system and its packages), then every record selected and
// played; the files it names are looked up beside it.
#include "fuzz/FuzzHarness.h"
#include "graphics/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/Models/model.kmd", data, size);
    Model model;
    if (!model.Load("level_00\\Models\\model.kmd")) {
        return 0;
    }
    for (i32 i = 0; i < model.RecordCount(); ++i) {
        model.SetAnimationIndex(i);
        model.PlayIndex(i, true, true);
        model.Update();
    }
    model.Preload("a");
    model.LoadTextures();
    return 0;
}
