/*
 * Drives a timer list with a clock that the test moves by hand, so delays are checked without real
 * waiting. An entry pairs a callback with a cookie; Add starts its delay, Update notifies what has
 * come due, and cancelling or destroying the list reports the rest through Cancel. The callback
 * logs both kinds of call in order, and the tests compare that log, so a missing, doubled or
 * misplaced report shows up.
 */
#include "scene/TimedCallbackList.h"

#include "scene/Callback.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Logs "notify N" and "cancel N" for the cookie N.
class LogCallback : public ICallback {
public:
    void Notify(void* arg) override
    {
        log.push_back("notify " + std::to_string(reinterpret_cast<std::intptr_t>(arg)));
        // Runs after the log line is written, so whatever the hook causes is logged behind the
        // notify that caused it.
        if (onNotify) {
            onNotify();
        }
    }
    void Cancel(void* arg) override { log.push_back("cancel " + std::to_string(reinterpret_cast<std::intptr_t>(arg))); }

    std::vector<std::string> log;
    std::function<void()> onNotify;
};

// The number is the pointer value itself and the log casts it back, so a cookie must not be
// dereferenced.
void* Cookie(const std::intptr_t number)
{
    return reinterpret_cast<void*>(number);
}

class TimedCallbackListTest : public testing::Test {
protected:
    FakeClock clock;
    // Declared before the list so that it outlives it: the list's destructor still calls Cancel on
    // pending callbacks.
    LogCallback callback;
    TimedCallbackList timers;
};

TEST_F(TimedCallbackListTest, AnEntryFiresOnceWhenDue)
{
    ASSERT_TRUE(timers.Add(2.0f, &callback, Cookie(1)));
    clock.Advance(1.9);
    timers.Update();
    EXPECT_TRUE(callback.log.empty());
    clock.Advance(0.1);
    // The entry is due at 1.9 + 0.1 = 2 s; the second Update must find nothing left to fire.
    timers.Update();
    timers.Update();
    EXPECT_EQ(callback.log, std::vector<std::string>{"notify 1"});
    EXPECT_EQ(timers.PendingCount(), 0);
}

TEST_F(TimedCallbackListTest, TheTwentyFirstIsRefusedAndCancelledAndAFreedEntryIsReused)
{
    for (int index = 0; index < TimedCallbackList::kCapacity; ++index) {
        // Only entry 0 is short, so one second frees exactly one place in the full list.
        ASSERT_TRUE(timers.Add(index == 0 ? 1.0f : 100.0f, &callback, Cookie(index)));
    }
    EXPECT_FALSE(timers.Add(1.0f, &callback, Cookie(21)));
    EXPECT_EQ(callback.log, std::vector<std::string>{"cancel 21"});
    clock.Advance(1.0);
    timers.Update();
    EXPECT_EQ(timers.PendingCount(), TimedCallbackList::kCapacity - 1);
    EXPECT_TRUE(timers.Add(0.0f, &callback, Cookie(22)));
    timers.Update();
    EXPECT_EQ(callback.log.back(), "notify 22");
}

TEST_F(TimedCallbackListTest, PausedTimeDoesNotCount)
{
    timers.Add(2.0f, &callback, Cookie(1));
    clock.Advance(1.0);
    clock.Pause();
    clock.Advance(10.0);
    timers.Update();
    clock.Resume();
    timers.Update();
    EXPECT_TRUE(callback.log.empty());
    // One second before the pause and one after it make up the 2 s; the 10 s between do not count.
    clock.Advance(1.0);
    timers.Update();
    EXPECT_EQ(callback.log, std::vector<std::string>{"notify 1"});
}

TEST_F(TimedCallbackListTest, DueEntriesFireInIndexOrder)
{
    timers.Add(3.0f, &callback, Cookie(1));
    timers.Add(1.0f, &callback, Cookie(2));
    clock.Advance(5.0);
    // Both are overdue at 5 s. Cookie 2 was due first, yet cookie 1 fires first because it was
    // added first.
    timers.Update();
    EXPECT_EQ(callback.log, (std::vector<std::string>{"notify 1", "notify 2"}));
}

TEST_F(TimedCallbackListTest, ANotifyMayAddOrCancelWithoutDisturbingItsOwnEntry)
{
    callback.onNotify = [this] {
        callback.onNotify = nullptr;
        timers.Add(0.0f, &callback, Cookie(2));
        timers.CancelAll();
        timers.Add(0.0f, &callback, Cookie(3));
    };
    timers.Add(0.0f, &callback, Cookie(1));
    // One Update covers it all: entry 1 is already out of CancelAll's reach while it is being
    // notified, and entry 3, added with no delay, still fires in the same pass.
    timers.Update();
    EXPECT_EQ(callback.log, (std::vector<std::string>{"notify 1", "cancel 2", "notify 3"}));
    EXPECT_EQ(timers.PendingCount(), 0);
}

TEST_F(TimedCallbackListTest, CancelAllCancelsEachPendingEntryOnce)
{
    timers.Add(1.0f, &callback, Cookie(1));
    timers.Add(2.0f, &callback, Cookie(2));
    timers.CancelAll();
    timers.CancelAll();
    EXPECT_EQ(callback.log, (std::vector<std::string>{"cancel 1", "cancel 2"}));
    EXPECT_EQ(timers.PendingCount(), 0);
}

TEST_F(TimedCallbackListTest, OneEntryCanBeCancelledByItsCookie)
{
    timers.Add(1.0f, &callback, Cookie(1));
    timers.Add(1.0f, &callback, Cookie(2));
    EXPECT_TRUE(timers.Cancel(&callback, Cookie(2)));
    EXPECT_FALSE(timers.Cancel(&callback, Cookie(2)));
    EXPECT_EQ(timers.PendingCount(), 1);
}

TEST(TimedCallbackListLifetime, DestructionCancelsWhatIsPending)
{
    FakeClock clock;
    LogCallback callback;
    {
        // The inner scope ends the list while the callback's log can still be read.
        TimedCallbackList timers;
        timers.Add(1.0f, &callback, Cookie(5));
    }
    EXPECT_EQ(callback.log, std::vector<std::string>{"cancel 5"});
}

}  // namespace
