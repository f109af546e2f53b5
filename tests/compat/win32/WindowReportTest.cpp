/*
 * Checks what a report or a MessageBoxA call hands to the presenter: kind, title, text and button.
 * The fixture installs a presenter that stores each box in a vector, so the tests read the boxes
 * back from there. One test swaps that presenter out and back in, and the last one runs without
 * the fixture to reach the stderr output used when there is no display.
 */
#include "compat/win32/Win32Report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

class WindowReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Win32SetModalBoxPresenter([this](const Win32ModalBox& box) { shown.push_back(box); });
    }

    // The presenter holds a pointer to this fixture, so it is cleared before the fixture is
    // destroyed; a later box would otherwise be written into a dead vector.
    void TearDown() override { Win32SetModalBoxPresenter({}); }

    std::vector<Win32ModalBox> shown;
};

TEST_F(WindowReportTest, ExceptionReportIsOneWarningBoxWithFinish)
{
    Win32ShowExceptionReport("RenderDx8::SetDisplay", "(12) RenderDX8\\dx8\\RenderDx8.cpp",
        "Unable to Get Device Capabilities");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Win32BoxKind::Warning);
    EXPECT_EQ(shown[0].title, "Exception");
    EXPECT_EQ(shown[0].text,
        "Software Exception\nMethod: RenderDx8::SetDisplay\nLocate: (12) RenderDX8\\dx8\\RenderDx8.cpp\n"
        "Message: Unable to Get Device Capabilities");
    EXPECT_EQ(shown[0].button, "Finish");
}

TEST_F(WindowReportTest, MissingTextsShowEmpty)
{
    // Null method and message leave their labels in place with nothing after them.
    Win32ShowExceptionReport(nullptr, "(1) a", nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Software Exception\nMethod: \nLocate: (1) a\nMessage: ");
}

TEST_F(WindowReportTest, MessageBoxShowsCp1250TextWithItsIcon)
{
    // Byte FC is u with diaeresis in code page 1250; the presenter receives it as the UTF-8 pair
    // C3 BC.
    EXPECT_EQ(MessageBoxA(nullptr, "Nem siker\xFClt", "ERROR", MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "b", "c", MB_OK), IDOK);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, Win32BoxKind::Error);
    EXPECT_EQ(shown[0].title, "ERROR");
    EXPECT_EQ(shown[0].text, "Nem siker\xC3\xBClt");
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_EQ(shown[1].kind, Win32BoxKind::Information);
}

TEST_F(WindowReportTest, PresenterCanBeReplacedAndRestored)
{
    std::optional<std::string> other;
    Win32ModalBoxPresenter previous
        = Win32SetModalBoxPresenter([&other](const Win32ModalBox& box) { other = box.title; });
    MessageBoxA(nullptr, "text", "second", MB_OK);
    EXPECT_EQ(other, "second");
    EXPECT_TRUE(shown.empty());
    // The setter returned the fixture's presenter, so moving it back makes the next box land in
    // shown, which holds only that one.
    Win32SetModalBoxPresenter(std::move(previous));
    MessageBoxA(nullptr, "text", "first", MB_OK);
    ASSERT_EQ(shown.size(), 1u);
}

TEST(WindowReportDefaultTest, WithoutADisplayTheReportGoesToStderr)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    Win32ShowExceptionReport("Method", "(3) a\\b\\c", "Message");
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "caldrevin: Exception\nSoftware Exception\nMethod: Method\nLocate: (3) a\\b\\c\nMessage: Message\n");
}

} // namespace
