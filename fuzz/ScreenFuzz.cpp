// A screen file with its controls and hints, as a screens list loads it.
#include "fuzz/FuzzHarness.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"

namespace {

class PlainHandler final : public IGuiHandler {};

// Every screen gets a handler that keeps the controls its file gives.
class PlainScreens final : public IGuiHandlerFactory {
public:
    bool Create(const char* /*screenName*/, IGuiHandler*& out) override
    {
        out = new PlainHandler();
        return true;
    }
};

void LoadScreens()
{
    PlainScreens factory;
    GuiManager* const manager = new GuiManager(nullptr);
    manager->Load("System\\screens\\fuzz.xml", factory);
    manager->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("System/screens/fuzz.xml", "<screens><screen name=\"s\" file=\"s.xml\"/></screens>");
    harness.WriteData("System/screens/s.xml", data, size);
    LoadScreens();
    return 0;
}
