#pragma once

// The workers' awaited starts (Thread::PendingFirstResultsForTesting) as the tests of the workers
// watch them.

#include "audio/Thread.h"
#include "compat/win32/Win32Time.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ReadHold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// Waits until the count of awaited starts is back to the one given, as the worker's thread, late
// on a loaded machine, brings it; false past a HangGuard.
inline bool AwaitedStartsComeBackTo(const i32 count)
{
    for (const HangGuard guard; !guard.Expired();) {
        if (Thread::PendingFirstResultsForTesting() == count) {
            return true;
        }
        Sleep(1);
    }
    return false;
}

// Starts a worker whose reads the hold holds: its start is awaited, under the worker's name (its kind
// and file), until the hold lets them go on, and no longer once its first result is in.
inline void ExpectStartAwaitedWhileReadsAreHeld(ReadHold& hold, const std::function<void()>& start,
                                                const std::string& what, const std::string& workerName)
{
    const i32 before = Thread::PendingFirstResultsForTesting();
    start();
    EXPECT_EQ(Thread::PendingFirstResultsForTesting(), before + 1) << what << ": awaited while its reads are held";
    EXPECT_THAT(Thread::PendingFirstResultNamesForTesting(), testing::Contains(workerName))
        << what << ": named while awaited";
    hold.Release();
    EXPECT_TRUE(AwaitedStartsComeBackTo(before)) << what << ": no longer awaited once its first result is in";
    EXPECT_TRUE(hold.HasHeld()) << what << ": its reads came to the hold";
}
