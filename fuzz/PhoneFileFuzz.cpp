// The phone file "phone.xml" on any bytes, then the phone's buttons in every state they reach,
// up to the opening of the call videos.
#include "fuzz/FuzzHarness.h"
#include "game/Phone.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    FuzzHarness& harness = FuzzHarness::Get();
    harness.ShowSubtitles();
    harness.WriteData("Level_00/Phone/phone.xml", data, size);
    Phone phone;
    phone.LoadFile();
    for (const char* name : {"a", "b", "sms", "call"}) {
        phone.ReceiveSms(name, "v", nullptr, nullptr);
        phone.ReceiveCall(name, nullptr, nullptr, "f");
        phone.PressGreen();
        phone.ScrollPage();
        phone.PressGreen();
        phone.PressRed();
    }
    return 0;
}
