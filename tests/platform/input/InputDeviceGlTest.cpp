/*
 * Drives an input device through a real window: SDL events are pushed, pumped as window messages
 * and dispatched to the device's subclass procedure, which hands them on to ClassProc. The tests
 * then compare what the device reports with what reached the window. ClassProc has no link to the
 * fixture, so the messages it sees go into one static list that SetUp clears.
 */
#include "platform/InputDevice.h"

#include "compat/win32/Win32WindowSdl.h"
#include "tests/compat/win32/WindowTestEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace window_test;

std::vector<UINT>& Delivered()
{
    static std::vector<UINT> delivered;
    return delivered;
}

LRESULT ClassProc(HWND, const UINT message, WPARAM, LPARAM)
{
    Delivered().push_back(message);
    return 0;
}

class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window classes are not unregistered, so a new number per test keeps RegisterClassA
        // from failing on a name already taken.
        static int count = 0;
        className = "InputDeviceTest" + std::to_string(count++);
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = ClassProc;
        windowClass.lpszClassName = className.c_str();
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window = CreateWindowExA(0, className.c_str(), "input", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
            GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        sdlWindow = Win32GetSdlWindow(window);
        device.reset(CreateInputDevice(window));
        ASSERT_NE(device, nullptr);
        device->EnableKeyQueue(true);
        // Drops the messages that creating the window caused, so a test sees just what its own
        // events deliver.
        Delivered().clear();
    }

    void TearDown() override
    {
        // The device goes first, because it puts the previous window procedure back and needs the
        // window to still exist for that.
        device.reset();
        DestroyWindow(window);
    }

    // Queues the events, then pumps until no message is left. An empty list still pumps, which a
    // test uses to move the device on to its next frame.
    void Pass(const std::vector<SDL_Event>& events) const
    {
        for (SDL_Event event : events) {
            SDL_PushEvent(&event);
        }
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // Dispatches straight to the window procedure, past the message queue, so the message has been
    // handled when this returns.
    void Send(const UINT message, const WPARAM wParam) const
    {
        const MSG posted { window, message, wParam, 0 };
        DispatchMessageA(&posted);
    }

    std::vector<u32> PopAll() const
    {
        std::vector<u32> codes;
        u32 code = 0;
        while (device->PopKey(code)) {
            codes.push_back(code);
        }
        return codes;
    }

    struct Deleter {
        void operator()(IInputDevice* const inputDevice) const { DestroyInputDevice(inputDevice); }
    };

    std::string className;
    HWND window = nullptr;
    SDL_Window* sdlWindow = nullptr;
    std::unique_ptr<IInputDevice, Deleter> device;
};

TEST_F(InputDeviceTest, EditingKeysQueueTheirVirtualKeyPlus255AndCharactersTheirCode)
{
    // Left is virtual key 37, so it queues 37 + 255 = 292; keypad 7 acts as Home, 36 + 255 = 291,
    // and Delete gives 46 + 255 = 301. Backspace, Ctrl+Return and Escape arrive as the characters
    // 8, 10 and 27. Page Up and F2 queue nothing. The last text is the UTF-8 form of U+0151, which
    // comes out as the single byte 0xF5.
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_LEFT), Text(sdlWindow, "a"),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_KP_7), Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_DELETE),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_BACKSPACE),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_RETURN, KMOD_LCTRL),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_ESCAPE), Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_PAGEUP),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_F2), Text(sdlWindow, "\xC5\x91") });
    EXPECT_EQ(PopAll(), (std::vector<u32> { 292, 97, 291, 301, 8, 10, 27, 0xF5 }));
}

TEST_F(InputDeviceTest, SubclassSeesMessagesBeforePassingThemToTheWindow)
{
    // ClassProc answers WM_CLOSE with 0 and never calls the default procedure, so the window
    // survives until TearDown.
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_HOME), WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE) });
    EXPECT_EQ(Delivered(), (std::vector<UINT> { WM_KEYDOWN, WM_CLOSE }));
    EXPECT_EQ(PopAll(), (std::vector<u32> { 291 }));
}

TEST_F(InputDeviceTest, DestroyingTheDevicePutsThePreviousProcedureBack)
{
    device.reset();
    // SetWindowLongPtrA returns the value it replaces, which here is the procedure the destroyed
    // device left in place.
    const LONG_PTR restored = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClassProc));
    EXPECT_EQ(restored, reinterpret_cast<LONG_PTR>(&ClassProc));
}

TEST_F(InputDeviceTest, InactiveWindowReadsEveryKeyAndButtonUp)
{
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_ESCAPE), Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT) });
    // Losing activation hides the state and does not clear it: neither key nor button was
    // released, so both read as down once the window is active again.
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(device->IsKeyDown(VK_ESCAPE));
    EXPECT_FALSE(device->IsMouseButtonDown(1));
    EXPECT_EQ(Delivered().back(), WM_ACTIVATE);

    Send(WM_ACTIVATE, WA_CLICKACTIVE);
    EXPECT_TRUE(device->IsKeyDown(VK_ESCAPE));
    EXPECT_TRUE(device->IsMouseButtonDown(1));
    EXPECT_FALSE(device->IsMouseButtonDown(2));
    Send(WM_ACTIVATE, WA_INACTIVE);
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(device->IsMouseButtonDown(1));
}

TEST_F(InputDeviceTest, ClickWithinOneFrameIsDownForThatFrameAndKeyPressIsSeenOnce)
{
    Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT),
        Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, sdlWindow, SDL_SCANCODE_ESCAPE) });
    // A press and release in one pass would be missed if just the final state counted. The button
    // therefore stays down for the whole frame, while the key press is used up by the first read.
    EXPECT_TRUE(device->IsMouseButtonDown(1));
    EXPECT_TRUE(device->IsMouseButtonDown(1)) << "every reader of the frame sees the click";
    EXPECT_TRUE(device->IsKeyDown(VK_ESCAPE));
    EXPECT_FALSE(device->IsKeyDown(VK_ESCAPE));
    Pass({});
    EXPECT_FALSE(device->IsMouseButtonDown(1));
}

TEST_F(InputDeviceTest, CursorIsInClientCoordinates)
{
    Pass({ Motion(sdlWindow, 120, 80) });
    i32 x = -1;
    i32 y = -1;
    device->GetCursorPos(x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 80);
}

TEST_F(InputDeviceTest, ButtonPointsAreWhereTheButtonChangedNotWhereThePointerWentSince)
{
    Pass({ Motion(sdlWindow, 100, 100), Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT, 120, 80),
        Motion(sdlWindow, 300, 200) });
    ButtonPoints points = device->GetButtonPoints(1);
    EXPECT_EQ(points.downX, 120);
    EXPECT_EQ(points.downY, 80);
    EXPECT_EQ(points.upX, 300) << "while held, the release is the pointer's place";
    EXPECT_EQ(points.upY, 200);
    EXPECT_TRUE(device->IsMouseButtonDown(1));
    // Once released, the up point stays at 122, 81 even though the pointer moves on to 700, 500 in
    // the same pass.
    Pass({ Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT, 122, 81), Motion(sdlWindow, 700, 500) });
    points = device->GetButtonPoints(1);
    EXPECT_EQ(points.downX, 120);
    EXPECT_EQ(points.downY, 80);
    EXPECT_EQ(points.upX, 122);
    EXPECT_EQ(points.upY, 81);
    i32 x = -1;
    i32 y = -1;
    device->GetCursorPos(x, y);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 500);
}

} // namespace
