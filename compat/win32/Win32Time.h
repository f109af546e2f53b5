#pragma once

// Counters, tick counts, local time and Sleep of the Win32 kernel, over clock_gettime,
// localtime_r and nanosleep.

#include "compat/win32/Win32Types.h"

struct SYSTEMTIME {
    WORD wYear;          // full year
    WORD wMonth;         // 1..12
    WORD wDayOfWeek;     // 0 = Sunday
    WORD wDay;           // 1..31
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Monotonic nanoseconds: the frequency is always 1000000000.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);

// Monotonic milliseconds, wrapping as unsigned 32-bit values.
DWORD timeGetTime();
DWORD GetTickCount();

void GetLocalTime(SYSTEMTIME* time);

// Waits at least `milliseconds`, also when a signal interrupts the wait.
void Sleep(DWORD milliseconds);

// Test hook: the source QueryPerformanceCounter reads (ticks at the fixed frequency).
// nullptr restores the monotonic clock. Answers the source replaced.
using PerformanceCounterSource = LONGLONG (*)();
PerformanceCounterSource SetPerformanceCounterSource(PerformanceCounterSource source);
