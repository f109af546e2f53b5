#include "audio/Sound.h"

#include "compat/win32/Win32Time.h"

bool WaitUntilPlaying(const Sound& sound, const u32 timeoutMs)
{
    const u32 start = GetTickCount();
    while (!sound.IsPlaying()) {
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(1);
    }
    return true;
}
