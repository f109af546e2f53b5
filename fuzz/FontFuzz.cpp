// "KFN11" fonts, loaded through the file system as the font table does.
#include "fuzz/FuzzHarness.h"
#include "gui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("fonts/fuzz.kfn", data, size);
    Font font;
    font.Load("fonts\\fuzz.kfn");
    return 0;
}
