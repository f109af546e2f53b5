/*
 * Exercises the device's key queue through EnableKeyQueue, PushKey and PopKey, with no messages
 * involved. The queue holds 254 codes, drops new ones when full and must be enabled before it
 * accepts anything. PopAll drains it in order, so a test can compare the whole contents with a
 * Range, whose two ends are both included.
 */
#include "platform/InputDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A device on no window: the queue works alone.
class InputQueueTest : public ::testing::Test {
protected:
    std::vector<u32> PopAll()
    {
        std::vector<u32> codes;
        u32 code = 0;
        while (device.PopKey(code)) {
            codes.push_back(code);
        }
        return codes;
    }

    static std::vector<u32> Range(const u32 first, const u32 last)
    {
        std::vector<u32> codes;
        for (u32 code = first; code <= last; ++code) {
            codes.push_back(code);
        }
        return codes;
    }

    InputDevice device { nullptr };
};

TEST_F(InputQueueTest, QueueStartsDisabledAndDropsWhatIsPushedMeanwhile)
{
    // A code pushed while the queue is disabled is lost, not kept for later: enabling does not
    // bring it back.
    device.PushKey(97);
    u32 code = 0;
    EXPECT_FALSE(device.PopKey(code));
    device.EnableKeyQueue(true);
    EXPECT_FALSE(device.PopKey(code));
}

TEST_F(InputQueueTest, The255thCodeWithoutAPopIsDropped)
{
    device.EnableKeyQueue(true);
    for (u32 code = 1; code <= 255; ++code) {
        device.PushKey(code);
    }
    // The newest code is the one dropped; the 254 already waiting are untouched.
    EXPECT_EQ(PopAll(), Range(1, 254));
}

TEST_F(InputQueueTest, OnePopMakesRoomForOneMore)
{
    device.EnableKeyQueue(true);
    for (u32 code = 1; code <= 255; ++code) {
        device.PushKey(code);
    }
    u32 code = 0;
    ASSERT_TRUE(device.PopKey(code));
    EXPECT_EQ(code, 1u);
    // The pop freed one place, so 300 takes it and 301 is dropped.
    device.PushKey(300);
    device.PushKey(301);
    std::vector<u32> expected = Range(2, 254);
    expected.push_back(300);
    EXPECT_EQ(PopAll(), expected);
}

TEST_F(InputQueueTest, CodesKeepTheirOrderAcrossTheWrap)
{
    device.EnableKeyQueue(true);
    // Pushing and popping 400 codes one at a time carries the positions past the capacity of 254,
    // so the burst below starts part way into the buffer. It pushes 255 codes, and the last, 1254,
    // is dropped.
    for (u32 code = 1; code <= 400; ++code) {
        device.PushKey(code);
        u32 popped = 0;
        ASSERT_TRUE(device.PopKey(popped));
        ASSERT_EQ(popped, code);
    }
    for (u32 code = 1000; code <= 1254; ++code) {
        device.PushKey(code);
    }
    EXPECT_EQ(PopAll(), Range(1000, 1253));
}

TEST_F(InputQueueTest, EnablingEmptiesTheQueueAndDisablingHidesIt)
{
    device.EnableKeyQueue(true);
    device.PushKey(97);
    device.PushKey(292);
    device.EnableKeyQueue(false);
    u32 code = 0;
    EXPECT_FALSE(device.PopKey(code));
    device.EnableKeyQueue(true);
    EXPECT_FALSE(device.PopKey(code));
    device.PushKey(98);
    // Enabling a queue that is already enabled empties it too, so 98 is gone.
    device.EnableKeyQueue(true);
    EXPECT_TRUE(PopAll().empty());
}

TEST(InputDeviceCreationTest, NoDeviceWithoutAWindow)
{
    EXPECT_EQ(CreateInputDevice(nullptr), nullptr);
    DestroyInputDevice(nullptr);
}

} // namespace
