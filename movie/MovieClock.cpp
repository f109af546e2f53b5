/*
 * Gives the time in seconds as performance counter ticks divided by ticks per second, and hands
 * waits to the system.
 */
#include "movie/MovieClock.h"

#include "compat/win32/Win32Time.h"

f64 SystemMovieClock::Now() const
{
    LARGE_INTEGER frequency {};
    LARGE_INTEGER counter {};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<f64>(counter.QuadPart) / static_cast<f64>(frequency.QuadPart);
}

void SystemMovieClock::Sleep(const u32 milliseconds)
{
    ::Sleep(milliseconds);
}

IMovieClock& GetSystemMovieClock()
{
    // Built on the first call and kept until the process exits, so players may hold the reference.
    static SystemMovieClock clock;
    return clock;
}
