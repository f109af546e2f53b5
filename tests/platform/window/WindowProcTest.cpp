/*
 * Calls the window procedures directly, with no native window, and checks the answer and the two
 * state flags. Each row of the table sets the active flag of a new AppWindow, sends it one message
 * and compares what comes back and what changed. The remaining tests check the values of a new
 * window and that messages with a null handle do not reach it.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ProcCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    u8 activeBefore;
    LRESULT result;
    u8 active;
    u8 closeRequested;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const ProcCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class WindowProcTest : public ::testing::TestWithParam<ProcCase> {
};

TEST_P(WindowProcTest, AppWindowAnswersAndRecords)
{
    const ProcCase& rule = GetParam();
    AppWindow window;
    window.active = rule.activeBefore;
    EXPECT_EQ(window.WndProc(rule.message, rule.wParam, 0), rule.result);
    EXPECT_EQ(window.active, rule.active);
    EXPECT_EQ(window.closeRequested, rule.closeRequested);
}

// After the name, a row holds the message, wParam and active before, then the expected result,
// active and closeRequested. In 0x10000 the low word is 0, which is WA_INACTIVE, so active falls
// from 1 to 0; testing the whole wParam for nonzero would leave it 1.
INSTANTIATE_TEST_SUITE_P(Messages, WindowProcTest,
    ::testing::Values(ProcCase { "Command", WM_COMMAND, 5, 1, 0, 1, 0 },
        ProcCase { "Activate", WM_ACTIVATE, WA_ACTIVE, 0, 1, 1, 0 },
        ProcCase { "ClickActivate", WM_ACTIVATE, WA_CLICKACTIVE, 0, 1, 1, 0 },
        ProcCase { "Deactivate", WM_ACTIVATE, WA_INACTIVE, 1, 1, 0, 0 },
        ProcCase { "DeactivateReadsTheLowWord", WM_ACTIVATE, 0x10000, 1, 1, 0, 0 },
        ProcCase { "Close", WM_CLOSE, 0, 1, 0, 1, 1 },
        ProcCase { "ScreenSaver", WM_SYSCOMMAND, SC_SCREENSAVE, 1, 0, 1, 0 },
        ProcCase { "Other", WM_KEYDOWN, VK_ESCAPE, 1, 0, 1, 0 }),
    [](const ::testing::TestParamInfo<ProcCase>& info) { return std::string(info.param.name); });

TEST(WindowDefaultsTest, NewWindowHasTheDefaultStylesAndTheArrow)
{
    const AppWindow window;
    EXPECT_EQ(window.classStyle, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(window.windowStyle, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(window.cursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(window.active, 0);
    EXPECT_EQ(window.closeRequested, 0);
}

TEST(WindowDefaultsTest, MessagesBeforeTheCreationMessageGoToTheDefaultProcedure)
{
    // Nothing has tied this object to a handle yet. WM_ACTIVATE answered with 0, where AppWindow
    // gives 1, shows that the object was passed by.
    AppWindow window;
    EXPECT_EQ(Window::StaticWndProc(nullptr, WM_ACTIVATE, WA_ACTIVE, 0), 0);
    EXPECT_EQ(Window::StaticWndProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(window.active, 0);
    EXPECT_EQ(window.closeRequested, 0);
}

} // namespace
