/*
 * Polls a sound until it starts, and reports a silent loop once.
 */
#include "audio/Sound.h"

#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32Time.h"

bool WaitUntilPlaying(const Sound& sound, const u32 timeoutMs)
{
    const u32 start = GetTickCount();
    while (!sound.IsPlaying()) {
        // Unsigned subtraction gives the time passed even when the tick count wraps to 0 during
        // the wait.
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

void SayLoopGivesNoSamples(const std::string& path, bool& said)
{
    if (said) {
        return;
    }
    said = true;
    if (path.empty()) {
        SayOnStderr("caldrevin: a looped sound read from a stream gives no samples from its start; it ends\n");
    } else {
        SayOnStderr("caldrevin: the looped sound \"%s\" gives no samples from its start; it ends\n", path.c_str());
    }
}
