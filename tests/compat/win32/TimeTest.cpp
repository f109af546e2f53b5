/*
 * Checks the Win32 clock and sleep calls against the POSIX and C++ clocks of the same machine.
 * Tick counts and local time are compared with readings taken before and after the call, so a
 * result has to fit a span rather than equal a guess. The counter source is shared by the whole
 * process, which is why the test that replaces it also puts it back.
 */
#include "compat/win32/Win32Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace {

LONGLONG g_fakeTicks = 0;

LONGLONG FakeCounter()
{
    return g_fakeTicks;
}

TEST(Win32Time, CounterRunsInNanosecondsAndNeverGoesBack)
{
    LARGE_INTEGER frequency{};
    ASSERT_EQ(QueryPerformanceFrequency(&frequency), TRUE);
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    LARGE_INTEGER previous{};
    QueryPerformanceCounter(&previous);
    for (int sample = 0; sample < 1000; ++sample) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        ASSERT_GE(now.QuadPart, previous.QuadPart);
        previous = now;
    }
}

TEST(Win32Time, CounterSourceCanBeReplacedAndRestored)
{
    g_fakeTicks = 42;
    const PerformanceCounterSource previous = SetPerformanceCounterSource(&FakeCounter);
    // Null stands for the built-in clock, both as the previous source returned here and as the
    // argument that restores it.
    EXPECT_EQ(previous, nullptr);
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    EXPECT_EQ(now.QuadPart, 42);
    EXPECT_EQ(SetPerformanceCounterSource(nullptr), &FakeCounter);
    QueryPerformanceCounter(&now);
    EXPECT_NE(now.QuadPart, 42);
}

DWORD MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the product so that it does not overflow; the cast then keeps the
    // low 32 bits, which wrap after about 49.7 days.
    return static_cast<DWORD>(static_cast<unsigned long long>(now.tv_sec) * 1000u
                              + static_cast<unsigned long long>(now.tv_nsec) / 1000000u);
}

// The counts lie between readings of the clock taken before and after them, however long a loaded
// machine takes between the calls.
TEST(Win32Time, TickCountsFollowTheMonotonicClockInMilliseconds)
{
    const DWORD before = MonotonicMilliseconds();
    const DWORD ticks = GetTickCount();
    const DWORD time = timeGetTime();
    const DWORD after = MonotonicMilliseconds();
    // Unsigned differences hold across the wrap: with before 4294967290, ticks 4 and after 10,
    // this compares 10 with 16.
    EXPECT_LE(static_cast<DWORD>(ticks - before), static_cast<DWORD>(after - before));
    EXPECT_LE(static_cast<DWORD>(time - before), static_cast<DWORD>(after - before));
}

bool SameFields(const SYSTEMTIME& time, const tm& local)
{
    return time.wYear == local.tm_year + 1900 && time.wMonth == local.tm_mon + 1 && time.wDay == local.tm_mday
        && time.wDayOfWeek == local.tm_wday && time.wHour == local.tm_hour && time.wMinute == local.tm_min;
}

TEST(Win32Time, LocalTimeUsesFullYearsAndMonthsFromOne)
{
    const time_t before = time(nullptr);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const time_t after = time(nullptr);
    bool matched = false;
    // The minute may turn between the calls, so the seconds from one before to one after are tried
    // in turn.
    for (time_t candidate = before - 1; candidate <= after + 1; ++candidate) {
        tm local{};
        localtime_r(&candidate, &local);
        matched = matched || SameFields(now, local);
    }
    EXPECT_TRUE(matched);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_LE(now.wSecond, 60);
    EXPECT_LT(now.wMilliseconds, 1000);
}

// An empty handler rather than SIG_IGN, since an ignored signal would not interrupt a sleep.
void IgnoreSignal(int) {}

TEST(Win32Time, SleepWaitsTheWholeSpanThroughSignals)
{
    struct sigaction action{};
    action.sa_handler = &IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    struct sigaction previous{};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    const pthread_t sleeper = pthread_self();
    std::thread interrupter([sleeper]() {
        for (int shot = 0; shot < 5; ++shot) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pthread_kill(sleeper, SIGUSR1);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    Sleep(60);
    const auto slept = std::chrono::steady_clock::now() - start;
    // The last shot must be fired before the old action returns: the default action of SIGUSR1
    // ends the process.
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GE(slept, std::chrono::milliseconds(60));
}

}  // namespace
