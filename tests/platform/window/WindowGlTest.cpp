/*
 * Drives a real AppWindow over SDL and checks how window events turn into messages, frames and
 * flags. The fixture registers a fresh class, creates the window and looks up the SDL window
 * behind its handle. A test can then push SDL events or post messages and let PumpMessages work
 * through them. A listener called for each frame steers the loop and ends it through its quit
 * flag, while the recording window keeps its messages in order of arrival.
 */
#include "platform/Window.h"

#include "compat/win32/Win32WindowSdl.h"
#include "tests/compat/win32/WindowTestEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace window_test;

class RecordingWindow : public AppWindow {
public:
    LRESULT WndProc(const UINT message, const WPARAM wParam, const LPARAM lParam) override
    {
        // Taken before the base class sees the message, so the test can prove that the handle was
        // already bound when WM_CREATE arrived.
        if (message == WM_CREATE) {
            handleAtCreation = GetHandle();
        }
        received.push_back(message);
        return AppWindow::WndProc(message, wParam, lParam);
    }

    HWND handleAtCreation = nullptr;
    std::vector<UINT> received;
};

class FrameListener : public IFrameListener {
public:
    void OnFrame() override
    {
        ++frames;
        if (onFrame) {
            onFrame(frames);
        }
    }

    int frames = 0;
    std::function<void(int)> onFrame;
};

// A class name registers only once, as a second Register returns 0, so each call gives the next
// name: WindowGlTest0, then WindowGlTest1 and so on.
std::string UniqueClassName()
{
    static int count = 0;
    return "WindowGlTest" + std::to_string(count++);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.className = UniqueClassName();
        window.title = "CALDREVIN";
        window.windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        ASSERT_NE(window.Register(), 0);
        ASSERT_TRUE(window.Create(0, 0, 800, 600));
        sdlWindow = Win32GetSdlWindow(window.GetHandle());
        ASSERT_NE(sdlWindow, nullptr);
    }

    void TearDown() override
    {
        // The queue outlives the test, so whatever is left, WM_QUIT included, is taken out
        // undispatched; otherwise the next test's pump would meet it.
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        }
    }

    void Push(SDL_Event event) const { SDL_PushEvent(&event); }

    RecordingWindow window;
    SDL_Window* sdlWindow = nullptr;
};

TEST_F(WindowTest, CreationMessageBindsTheHandleAndReachesTheWindow)
{
    EXPECT_EQ(window.handleAtCreation, window.GetHandle());
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.front(), WM_CREATE);
    EXPECT_EQ(window.Register(), 0);
}

TEST_F(WindowTest, ShowingActivates)
{
    ShowWindow(window.GetHandle(), SW_SHOWNORMAL);
    UpdateWindow(window.GetHandle());
    EXPECT_EQ(window.active, 1);
}

TEST_F(WindowTest, CloseBoxRequestsCloseAtTheEndOfTheFrameWithoutDestroying)
{
    ShowWindow(window.GetHandle(), SW_SHOWNORMAL);
    FrameListener listener;
    // Frame 1 only queues the close event; frame 2 finds closeRequested set, clears it and quits,
    // which gives the two frames expected below.
    listener.onFrame = [&](const int frame) {
        if (frame == 1) {
            Push(WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE));
        }
        if (window.closeRequested != 0) {
            window.closeRequested = 0;
            listener.quit = 1;
        }
    };
    window.PumpMessages(&listener);
    EXPECT_EQ(listener.frames, 2);
    EXPECT_EQ(Win32GetSdlWindow(window.GetHandle()), sdlWindow);
}

TEST_F(WindowTest, EveryWaitingMessageIsHandledBeforeTheFrame)
{
    ShowWindow(window.GetHandle(), SW_SHOWNORMAL);
    Push(WindowChange(sdlWindow, SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Quit());
    FrameListener listener;
    // One frame is expected although quit is already 1 here: a flag left set before the pump must
    // not skip the frame.
    listener.quit = 1;
    listener.onFrame = [&](int) {
        EXPECT_EQ(window.active, 0);
        EXPECT_EQ(window.closeRequested, 1);
        listener.quit = 1;
    };
    window.PumpMessages(&listener);
    EXPECT_EQ(listener.frames, 1);
}

TEST_F(WindowTest, QuitMessageEndsTheLoopAtOnceAndStaysPosted)
{
    PostQuitMessage(5);
    FrameListener listener;
    window.PumpMessages(&listener);
    EXPECT_EQ(listener.frames, 0);
    MSG message {};
    ASSERT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), TRUE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 5u);
}

TEST_F(WindowTest, DestroyFreesTheWindowAndTheObjectForgetsIt)
{
    const HWND handle = window.GetHandle();
    window.Destroy();
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(Win32GetSdlWindow(handle), nullptr);
    EXPECT_EQ(window.received.back(), WM_DESTROY);
}

TEST(WindowLifetimeTest, DestroyedWindowObjectNoLongerReceivesMessages)
{
    HWND handle = nullptr;
    {
        RecordingWindow window;
        window.className = UniqueClassName();
        ASSERT_NE(window.Register(), 0);
        ASSERT_TRUE(window.Create(0, 0, 64, 64));
        handle = window.GetHandle();
    }
    // The handle value outlives the object, so a late WM_CLOSE must not reach the destroyed
    // window; a handle without an object is answered with 0.
    EXPECT_EQ(Win32GetSdlWindow(handle), nullptr);
    EXPECT_EQ(Window::StaticWndProc(handle, WM_CLOSE, 0, 0), 0);
}

} // namespace
