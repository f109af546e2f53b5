/*
 * Answers the Win32 clock calls from two host clocks: counters and tick counts read
 * CLOCK_MONOTONIC, which setting the wall clock does not move, while local time reads
 * CLOCK_REALTIME. The only shared state is the atomic counter source. It replaces what
 * QueryPerformanceCounter reads and nothing else, so tick counts and Sleep keep to real time under
 * a test source.
 */
#include "compat/win32/Win32Time.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <time.h>

namespace {

constexpr LONGLONG kNanosecondsPerSecond = 1000000000;
constexpr LONGLONG kNanosecondsPerMillisecond = 1000000;

std::atomic<PerformanceCounterSource> g_counterSource{nullptr};

LONGLONG MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<LONGLONG>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

DWORD MonotonicMilliseconds()
{
    // The cast keeps the low 32 bits, so the count starts again at 0 after 2^32 ms, about 49.7
    // days. Unsigned subtraction of two readings still gives the right span across one wrap.
    return static_cast<DWORD>(static_cast<unsigned long long>(MonotonicNanoseconds() / kNanosecondsPerMillisecond));
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* const frequency)
{
    if (frequency == nullptr) {
        return FALSE;
    }
    frequency->QuadPart = kNanosecondsPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* const counter)
{
    if (counter == nullptr) {
        return FALSE;
    }
    // Loaded once, so the pointer tested is the pointer called even when another thread swaps the
    // source in between.
    const PerformanceCounterSource source = g_counterSource.load(std::memory_order_acquire);
    counter->QuadPart = source != nullptr ? source() : MonotonicNanoseconds();
    return TRUE;
}

DWORD timeGetTime()
{
    return MonotonicMilliseconds();
}

DWORD GetTickCount()
{
    return MonotonicMilliseconds();
}

void GetLocalTime(SYSTEMTIME* const time)
{
    if (time == nullptr) {
        return;
    }
    // Zeroed first, so a failed conversion leaves every field 0.
    std::memset(time, 0, sizeof(*time));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        return;
    }
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / kNanosecondsPerMillisecond);
}

void Sleep(const DWORD milliseconds)
{
    timespec remaining{};
    remaining.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // 1500 ms becomes 1 s and 500000000 ns; the remainder keeps tv_nsec below one second, as
    // nanosleep requires.
    remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * kNanosecondsPerMillisecond;
    // nanosleep writes the time still to wait back into remaining, so an interrupted wait goes on
    // instead of starting over.
    while (nanosleep(&remaining, &remaining) != 0) {
        if (errno != EINTR) {
            return;
        }
    }
}

PerformanceCounterSource SetPerformanceCounterSource(const PerformanceCounterSource source)
{
    return g_counterSource.exchange(source, std::memory_order_acq_rel);
}
