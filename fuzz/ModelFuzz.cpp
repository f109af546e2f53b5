// Reads arbitrary bytes as a model description (".kmd" XML with its records and materials),
// then selects and plays every record; the files it names are not there.
#include "fuzz/FuzzStream.h"
#include "graphics/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes stream(data, size);
    Model model;
    if (!model.ReadDescription(stream)) {
        return 0;
    }
    for (i32 i = 0; i < model.RecordCount(); ++i) {
        model.SetAnimationIndex(i);
        model.PlayIndex(i, true, true);
        model.Update();
    }
    model.Preload("a");
    return 0;
}
