#include "compat/win32/Win32WindowSdl.h"

#include <gtest/gtest.h>

#include <ostream>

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

INSTANTIATE_TEST_SUITE_P(Areas, WindowLetterboxTest,
    ::testing::Values(LetterboxCase { 800, 600, { 0, 0, 800, 600 } },
        LetterboxCase { 1600, 1200, { 0, 0, 1600, 1200 } },
        LetterboxCase { 1920, 1080, { 240, 0, 1440, 1080 } },
        LetterboxCase { 1280, 1024, { 0, 32, 1280, 960 } },
        LetterboxCase { 1366, 768, { 171, 0, 1024, 768 } },
        LetterboxCase { 0, 0, { 0, 0, 800, 600 } }));

} // namespace
