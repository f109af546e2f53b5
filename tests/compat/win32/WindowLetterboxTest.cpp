/*
 * Checks the picture's arithmetic by plain calls, with no window or event. The first suite fits a
 * 4:3 rectangle into an area; the second takes a mouse position through such a rectangle to the
 * 800 by 600 logical screen, with and without clamping.
 */
#include "compat/win32/Win32WindowSdl.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct LetterboxCase {
    int areaWidth;
    int areaHeight;
    Win32Letterbox expected;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const LetterboxCase& testCase, std::ostream* os)
{
    *os << "areaWidth=" << testCase.areaWidth << " areaHeight=" << testCase.areaHeight;
}

class WindowLetterboxTest : public ::testing::TestWithParam<LetterboxCase> {
};

TEST_P(WindowLetterboxTest, PictureIsTheLargestCentredFourByThreeRectangle)
{
    const LetterboxCase& area = GetParam();
    const Win32Letterbox box = Win32ComputeLetterbox(area.areaWidth, area.areaHeight);
    EXPECT_EQ(box.x, area.expected.x);
    EXPECT_EQ(box.y, area.expected.y);
    EXPECT_EQ(box.width, area.expected.width);
    EXPECT_EQ(box.height, area.expected.height);
}

// At 1920 by 1080 the height decides: 1080 * 4 / 3 = 1440 wide, leaving bars of (1920 - 1440) / 2
// = 240. At 1280 by 1024 the width decides: 960 high, with bars of 32. An area of no size gives
// the plain 800 by 600 picture.
INSTANTIATE_TEST_SUITE_P(Areas, WindowLetterboxTest,
    ::testing::Values(LetterboxCase { 800, 600, { 0, 0, 800, 600 } },
        LetterboxCase { 1600, 1200, { 0, 0, 1600, 1200 } },
        LetterboxCase { 1920, 1080, { 240, 0, 1440, 1080 } },
        LetterboxCase { 1280, 1024, { 0, 32, 1280, 960 } },
        LetterboxCase { 1366, 768, { 171, 0, 1024, 768 } },
        LetterboxCase { 0, 0, { 0, 0, 800, 600 } }));

} // namespace

namespace {

struct DrawableCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // The window's size in mouse units, then the drawable's size in pixels.
    Win32DisplaySize size;
    int mouseX;
    int mouseY;
    bool clamp;
    int logicalX;
    int logicalY;
};

std::ostream& operator<<(std::ostream& out, const DrawableCase& mapping)
{
    return out << mapping.name;
}

class WindowDrawableMappingTest : public ::testing::TestWithParam<DrawableCase> {
};

// The picture is letterboxed in the drawable's pixels; mouse positions come in window units.
TEST_P(WindowDrawableMappingTest, MousePositionsFollowTheDrawableNotTheAskedSize)
{
    const DrawableCase& mapping = GetParam();
    const POINT point = Win32MapToLogical(mapping.size, mapping.mouseX, mapping.mouseY, mapping.clamp);
    EXPECT_EQ(point.x, mapping.logicalX);
    EXPECT_EQ(point.y, mapping.logicalY);
}

// With 1920 by 1080 units over 3840 by 2160 pixels the picture is 2880 wide and starts at pixel
// 480. Mouse x 100 is pixel 200, so (200 - 480) * 800 / 2880 = -77.8, which rounds down to -78, or
// to 0 when clamped. With no sizes reported the position passes unchanged.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowDrawableMappingTest,
    ::testing::Values(DrawableCase { "DoubleDensityCentre", { 800, 600, 1600, 1200 }, 400, 300, false, 400, 300 },
        DrawableCase { "DoubleDensityCorner", { 800, 600, 1600, 1200 }, 799, 599, false, 799, 599 },
        DrawableCase { "GivenAnotherSize", { 1024, 768, 1024, 768 }, 512, 384, false, 400, 300 },
        DrawableCase { "WideDoubleDensityLeftBar", { 1920, 1080, 3840, 2160 }, 240, 0, false, 0, 0 },
        DrawableCase { "WideDoubleDensityLastPixel", { 1920, 1080, 3840, 2160 }, 1679, 1079, false, 799, 599 },
        DrawableCase { "WideInTheBarUnclamped", { 1920, 1080, 3840, 2160 }, 100, 500, false, -78, 277 },
        DrawableCase { "WideInTheBarClamped", { 1920, 1080, 3840, 2160 }, 100, 500, true, 0, 277 },
        DrawableCase { "PastTheCornerClamped", { 1920, 1080, 1920, 1080 }, 2000, 1200, true, 799, 599 },
        DrawableCase { "NothingReportedYet", { 0, 0, 0, 0 }, 10, 20, false, 10, 20 }),
    [](const ::testing::TestParamInfo<DrawableCase>& info) { return std::string(info.param.name); });

} // namespace
