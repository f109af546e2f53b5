/*
 * Checks how FindDisplayMode picks one entry from a list of adapter modes and writes it over the
 * caller's request. The tables are built with two small helpers, one for requests and one for
 * adapter modes. The request serves as both input and output, so each check starts from a fresh
 * one and then reads back its size, refresh rate and bit depth.
 */
#include "graphics/RenderDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DisplayMode Request(const i32 width, const i32 height, const i32 refresh, const i32 bits)
{
    DisplayMode mode;
    mode.bitsPerPixel = bits;
    mode.width = width;
    mode.height = height;
    mode.refreshRate = refresh;
    return mode;
}

// The defaults describe a 32-bit mode whose depth is written back. With written set to false, a
// chosen mode leaves the bit depth of the request as it was.
AdapterMode Mode(const i32 width, const i32 height, const i32 refresh, const i32 depth = 32, const bool written = true)
{
    return {width, height, refresh, depth, written};
}

TEST(FindDisplayMode, TakesTheNearestModeAndTheFirstOfEqualScores)
{
    struct Case {
        std::string name;
        std::vector<AdapterMode> modes;
        bool sameSize;
        DisplayMode expected;
    };
    // All requests ask for 83 Hz at 800 x 600. Among 60, 75 and 85 the distances are 23, 8 and 2,
    // so 85 wins, and 100 beats 60 by 17 to 23. Rates 80 and 86 are both 3 away, so the earlier
    // entry stays: a later one must be strictly better.
    const Case cases[] = {
        {"83 Hz among 60, 75, 85 takes 85", {Mode(800, 600, 60), Mode(800, 600, 75), Mode(800, 600, 85)}, true,
            Request(800, 600, 85, 32)},
        {"83 Hz among 60 and 100 takes 100", {Mode(800, 600, 60), Mode(800, 600, 100)}, true,
            Request(800, 600, 100, 32)},
        {"a tie keeps the first", {Mode(800, 600, 80), Mode(800, 600, 86)}, true, Request(800, 600, 80, 32)},
        {"sameSize keeps only 800x600", {Mode(801, 600, 83), Mode(800, 600, 60)}, true, Request(800, 600, 60, 32)},
        {"without sameSize any size", {Mode(801, 600, 83), Mode(800, 600, 60)}, false, Request(801, 600, 83, 32)},
        {"a 5-6-5 mode writes 16 bits", {Mode(800, 600, 83, 16)}, true, Request(800, 600, 83, 16)},
        {"a depth that is not written back stays", {Mode(800, 600, 83, 32, false)}, true,
            Request(800, 600, 83, 24)},
    };
    for (const Case& testCase : cases) {
        // The case is recognised by its name, so the two strings must stay equal. Its request
        // starts at 24 bits, which differs from the mode's 32 and so shows whether the depth was
        // overwritten.
        DisplayMode mode = Request(800, 600, 83, testCase.name == "a depth that is not written back stays" ? 24 : 32);
        ASSERT_TRUE(FindDisplayMode(testCase.modes, &mode, testCase.sameSize)) << testCase.name;
        EXPECT_EQ(mode.width, testCase.expected.width) << testCase.name;
        EXPECT_EQ(mode.height, testCase.expected.height) << testCase.name;
        EXPECT_EQ(mode.refreshRate, testCase.expected.refreshRate) << testCase.name;
        EXPECT_EQ(mode.bitsPerPixel, testCase.expected.bitsPerPixel) << testCase.name;
    }
}

TEST(FindDisplayMode, TheBitDepthCountsInTheScore)
{
    // The 16-bit mode comes first and matches in size and rate, so it would win a tie. Only a
    // score that counts depth can reach the second entry.
    const std::vector<AdapterMode> modes = {Mode(800, 600, 60, 16), Mode(800, 600, 60, 32)};
    DisplayMode mode = Request(800, 600, 60, 32);
    ASSERT_TRUE(FindDisplayMode(modes, &mode, true));
    EXPECT_EQ(mode.bitsPerPixel, 32);
}

TEST(FindDisplayMode, NoQualifyingModeLeavesTheRequestUnchanged)
{
    // The second mode has exactly the requested rate but the wrong size, so sameSize has to rule
    // it out altogether and not just score it lower.
    const std::vector<AdapterMode> modes = {Mode(640, 480, 60), Mode(1024, 768, 83)};
    for (const bool sameSize : {true}) {
        DisplayMode mode = Request(800, 600, 83, 32);
        mode.depthBuffer = 1;
        EXPECT_FALSE(FindDisplayMode(modes, &mode, sameSize));
        EXPECT_EQ(mode.width, 800);
        EXPECT_EQ(mode.height, 600);
        EXPECT_EQ(mode.refreshRate, 83);
        EXPECT_EQ(mode.bitsPerPixel, 32);
    }
    DisplayMode mode = Request(800, 600, 83, 32);
    // An empty list fails even when any size is allowed, and again the request is left alone.
    EXPECT_FALSE(FindDisplayMode({}, &mode, false));
    EXPECT_EQ(mode.refreshRate, 83);
}

} // namespace
