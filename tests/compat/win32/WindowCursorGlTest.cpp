/*
 * Feeds made-up SDL mouse events through the message loop and checks the position that
 * GetCursorPos and ScreenToClient then report. The fixture opens an 800 by 600 popup under its own
 * class for each test, and its helper pushes one event, empties the queue and reads the cursor
 * back in client coordinates. An event counts only once PeekMessageA has taken it from SDL, so the
 * loop has to run before the cursor is read. In a window, positions outside the picture stay
 * outside; in full screen they are clamped to it.
 */
#include "compat/win32/Win32Window.h"
#include "compat/win32/Win32WindowSdl.h"
#include "tests/compat/win32/WindowTestEvents.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace window_test;

constexpr int kWindowX = 30;
constexpr int kWindowY = 40;

class WindowCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, so the number goes on from test to test: TearDown destroys the window but leaves
        // its class registered, and a repeated name would be refused.
        static int count = 0;
        className = "WindowCursorTest" + std::to_string(count++);
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = className.c_str();
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window = CreateWindowExA(0, className.c_str(), "cursor", WS_POPUP, kWindowX, kWindowY, 800, 600, nullptr,
            nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        sdlWindow = Win32GetSdlWindow(window);
    }

    void TearDown() override { DestroyWindow(window); }

    // Loops until no message waits, so the event is surely taken in before the cursor is read,
    // whatever the window's creation left in the queue.
    POINT ClientCursorAfter(SDL_Event event) const
    {
        SDL_PushEvent(&event);
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            DispatchMessageA(&message);
        }
        POINT point {};
        EXPECT_EQ(GetCursorPos(&point), TRUE);
        EXPECT_EQ(ScreenToClient(window, &point), TRUE);
        return point;
    }

    std::string className;
    HWND window = nullptr;
    SDL_Window* sdlWindow = nullptr;
};

TEST_F(WindowCursorTest, ScreenPositionIsTheWindowPlusTheLastMotion)
{
    int x = 0;
    int y = 0;
    // Asked from SDL and not taken from kWindowX and kWindowY, because the desktop may place the
    // window elsewhere.
    SDL_GetWindowPosition(sdlWindow, &x, &y);
    SDL_Event motion = Motion(sdlWindow, 100, 50);
    SDL_PushEvent(&motion);
    MSG message {};
    // The empty body is enough: taking the event in moves the cursor, and nothing needs to be
    // dispatched.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    }
    POINT point {};
    ASSERT_EQ(GetCursorPos(&point), TRUE);
    EXPECT_EQ(point.x, x + 100);
    EXPECT_EQ(point.y, y + 50);
    ASSERT_EQ(ScreenToClient(window, &point), TRUE);
    EXPECT_EQ(point.x, 100);
    EXPECT_EQ(point.y, 50);
}

TEST_F(WindowCursorTest, ButtonEventsMoveTheCursorToo)
{
    const POINT point = ClientCursorAfter(Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT, 5, 6));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 6);
    // Lets the button go again, so that it does not stay held after the test.
    ClientCursorAfter(Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT, 5, 6));
}

struct MappingCase {
    int windowWidth;
    int windowHeight;
    int mouseX;
    int mouseY;
    int logicalX;
    int logicalY;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const MappingCase& testCase, std::ostream* os)
{
    *os << "windowWidth=" << testCase.windowWidth << " windowHeight=" << testCase.windowHeight
        << " mouseX=" << testCase.mouseX << " mouseY=" << testCase.mouseY << " logicalX=" << testCase.logicalX
        << " logicalY=" << testCase.logicalY;
}

class WindowCursorMappingTest : public WindowCursorTest, public ::testing::WithParamInterface<MappingCase> {
};

TEST_P(WindowCursorMappingTest, WindowPositionsMapToTheLogicalScreenUnclamped)
{
    const MappingCase& mapping = GetParam();
    SDL_SetWindowSize(sdlWindow, mapping.windowWidth, mapping.windowHeight);
    const POINT point = ClientCursorAfter(Motion(sdlWindow, mapping.mouseX, mapping.mouseY));
    EXPECT_EQ(point.x, mapping.logicalX);
    EXPECT_EQ(point.y, mapping.logicalY);
}

// At 1600 by 600 the picture is 800 wide and starts at x 400, so 450 gives 50 and 10 gives -390.
// At 1600 by 1200 the scale is a half and rounds down: 101 gives 50, and -1 stays -1 where a plain
// integer division would give 0.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowCursorMappingTest,
    ::testing::Values(MappingCase { 800, 600, 799, 599, 799, 599 }, MappingCase { 800, 600, 900, -20, 900, -20 },
        MappingCase { 1600, 1200, 200, 101, 100, 50 }, MappingCase { 1600, 600, 450, 10, 50, 10 },
        MappingCase { 1600, 600, 10, 10, -390, 10 }, MappingCase { 800, 1000, 400, 199, 400, -1 },
        MappingCase { 1600, 1200, -1, -1, -1, -1 }));

TEST_F(WindowCursorTest, FullScreenMapsThroughTheLetterboxAndClamps)
{
    // The call may report success without the window going full screen, so the flag is checked as
    // well.
    if (SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0
        || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) == 0) {
        GTEST_SKIP() << "the video driver offers no full screen";
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    const Win32Letterbox box = Win32ComputeLetterbox(width, height);

    POINT point = ClientCursorAfter(Motion(sdlWindow, box.x + box.width / 2, box.y + box.height / 2));
    EXPECT_EQ(point.x, 400);
    EXPECT_EQ(point.y, 300);
    point = ClientCursorAfter(Motion(sdlWindow, -50, -50));
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
    point = ClientCursorAfter(Motion(sdlWindow, width + 50, height + 50));
    EXPECT_EQ(point.x, 799);
    EXPECT_EQ(point.y, 599);
}

} // namespace
