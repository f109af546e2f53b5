// The adventure intro file "intro.xml" on any bytes, up to the opening of its movie.
#include "fuzz/FuzzHarness.h"
#include "game/IntroSequence.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    FuzzHarness& harness = FuzzHarness::Get();
    harness.ShowSubtitles();
    harness.WriteData("level_00/Movie/intro.xml", data, size);
    IntroSequence intro;
    if (intro.Load("level_00")) {
        intro.Update();
        intro.Stop();
    }
    return 0;
}
