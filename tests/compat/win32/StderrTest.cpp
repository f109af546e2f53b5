/*
 * Checks that text bound for the terminal has its control bytes turned into visible \xNN escapes
 * while readable UTF-8 passes unchanged. A table tries the escaping function directly; the tests
 * after it capture standard error and check what the printing functions make of arguments and line
 * breaks.
 */
#include "compat/win32/Win32Stderr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

class EscapedForTerminalTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedForTerminalTest, ShowsTheTextWithoutItsControls)
{
    EXPECT_EQ(EscapedForTerminal(GetParam().text), GetParam().shown);
}

// Literals are split after \x9B because a hex escape takes all the hex digits that follow and
// would swallow the 2 of 2J. U+00A0 lies just past the C1 range, which ends at U+009F, so it
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedForTerminalTest,
    testing::Values(EscapeCase{"PlainPath", "level_00\\scene_01\\kzl.kmv", "level_00\\scene_01\\kzl.kmv"},
                    EscapeCase{"ClearScreen", "a\x1b[2Jb", "a\\x1b[2Jb"},
                    EscapeCase{"OscTitle", "\x1b]0;owned\x07.kmv", "\\x1b]0;owned\\x07.kmv"},
                    EscapeCase{"LineBreaksAndTabs", "a\nb\r\tc", "a\\x0ab\\x0d\\x09c"},
                    EscapeCase{"Delete", "a\x7f", "a\\x7f"},
                    EscapeCase{"Utf8Letters", "\xC3\xA1rv\xC3\xADz \xE2\x82\xAC", "\xC3\xA1rv\xC3\xADz \xE2\x82\xAC"},
                    // U+009B (CSI) and U+009D (OSC) in UTF-8, and as single bytes.
                    EscapeCase{"C1InUtf8", "\xC2\x9B" "2J\xC2\x9D", "\\xc2\\x9b2J\\xc2\\x9d"},
                    EscapeCase{"C1Bytes", "\x9B" "2J", "\\x9b2J"},
                    EscapeCase{"CutSequence", "a\xE2\x82", "a\\xe2\\x82"},
                    EscapeCase{"Overlong", "\xC0\xAF", "\\xc0\\xaf"},
                    EscapeCase{"NoBreakSpaceStays", "\xC2\xA0", "\xC2\xA0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SayOnStderrTest, KeepsOnlyTheClosingNewline)
{
    testing::internal::CaptureStderr();
    // The newline inside the argument becomes \x0a; the one closing the format stays.
    SayOnStderr("caldrevin: the movie \"%s\" is missing\n", "\x1b[2J\nkzl.kmv");
    SayOnStderr("no newline %d", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "caldrevin: the movie \"\\x1b[2J\\x0akzl.kmv\" is missing\nno newline 7");
}

TEST(SayOnStderrTest, LinesAreSaidOneByOne)
{
    testing::internal::CaptureStderr();
    // The \r before \n is dropped, and the last line gains the newline it lacks.
    SayLinesOnStderr("first\r\nsecond \x1b]2;x\x07\nthird");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond \\x1b]2;x\\x07\nthird\n");
}

}  // namespace
