/*
 * Drives the window and message layer with made-up SDL events and compares what reaches the window
 * procedure, along with the key, button and pointer state that can be queried afterwards. The
 * fixture's window uses a procedure that only records its calls in one shared log. Pass pushes
 * events into SDL's queue and hands over to Drain, which clears the log, runs the message loop
 * until it is empty and returns what was recorded. Tests that need messages already waiting before
 * the loop starts call Win32TranslateSdlEvent directly. The log and the queue outlive a single
 * test, so SetUp clears the one and TearDown empties the other.
 */
#include "compat/win32/Win32Focus.h"
#include "compat/win32/Win32Window.h"
#include "compat/win32/Win32WindowSdl.h"
#include "tests/compat/win32/WindowTestEvents.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace window_test;

// One call of the window procedure. The lParam is not kept, so no test here checks it.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;

    bool operator==(const Received&) const = default;
};

// A window procedure is a plain function and cannot reach the fixture, so it writes to this one
// list, shared by the windows of all tests.
std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Answers every message with 0 and does not call DefWindowProcA. So WM_CREATE lets the creation go
// on, and WM_CLOSE is recorded without the default handling that would destroy the window.
LRESULT RecordingProc(const HWND window, const UINT message, const WPARAM wParam, const LPARAM)
{
    Log().push_back({ window, message, wParam });
    return 0;
}

std::string UniqueClassName()
{
    // Most tests leave their class registered when they end, so each needs a name not used before.
    static int count = 0;
    return "WindowMessagesTest" + std::to_string(count++);
}

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        className = UniqueClassName();
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = className.c_str();
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window = Create(WS_CAPTION | WS_SYSMENU);
        ASSERT_NE(window, nullptr);
        sdlWindow = Win32GetSdlWindow(window);
        ASSERT_NE(sdlWindow, nullptr);
        // Creating the window has already recorded its WM_CREATE; the test should start from an
        // empty log.
        Log().clear();
    }

    void TearDown() override
    {
        DestroyWindow(window);
        MSG message {};
        // Takes out what is left without dispatching it, so that no message of this test turns up
        // in the next one.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        }
    }

    HWND Create(const DWORD style, const int x = 0, const int y = 0) const
    {
        return CreateWindowExA(0, className.c_str(), "CALDREVIN", style, x, y, 800, 600, nullptr, nullptr,
            GetModuleHandleA(nullptr), nullptr);
    }

    // Pushes the events into SDL's queue and runs one pass of the message loop.
    std::vector<std::pair<UINT, WPARAM>> Pass(const std::vector<SDL_Event>& events) const
    {
        // Copies each event, because SDL_PushEvent wants a pointer to a non-const event and the
        // list is const.
        for (SDL_Event event : events) {
            SDL_PushEvent(&event);
        }
        return Drain();
    }

    // Whatever was recorded before the call is dropped, so the result holds only what this run of
    // the loop delivered, in order. Messages sent straight to the procedure earlier, such as
    // WM_CREATE, do not show up in it.
    std::vector<std::pair<UINT, WPARAM>> Drain() const
    {
        Log().clear();
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            // Makes the WM_CHAR that belongs to a key press. It is queued and comes out at a later
            // peek, so the procedure sees WM_KEYDOWN first.
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        std::vector<std::pair<UINT, WPARAM>> messages;
        for (const Received& received : Log()) {
            // The window is checked here because the returned pairs leave it out: a message for a
            // second window fails the test even if its number is the expected one.
            EXPECT_EQ(received.window, window);
            messages.emplace_back(received.message, received.wParam);
        }
        return messages;
    }

    std::string className;
    HWND window = nullptr;
    SDL_Window* sdlWindow = nullptr;
};

using Messages = std::vector<std::pair<UINT, WPARAM>>;

TEST_F(WindowMessagesTest, CreationSendsCreateBeforeReturningAndShowingActivates)
{
    Log().clear();
    const HWND second = Create(WS_POPUP);
    ASSERT_NE(second, nullptr);
    // No message loop has run yet, so WM_CREATE must have been sent straight to the procedure from
    // within CreateWindowExA.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], (Received { second, WM_CREATE, 0 }));

    SDL_Window* const sdl = Win32GetSdlWindow(second);
    const Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_NE(flags & SDL_WINDOW_HIDDEN, 0u);
    // The fixture's own window has a caption and so keeps its border, unlike the popup.
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS, 0u);

    Log().clear();
    ShowWindow(second, SW_SHOWNORMAL);
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN, 0u);
    // ShowWindow, too, sends its message directly: WM_ACTIVATE is there without a peek.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], (Received { second, WM_ACTIVATE, WA_ACTIVE }));

    Log().clear();
    EXPECT_EQ(DestroyWindow(second), TRUE);
    EXPECT_EQ(Log(), (std::vector<Received> { { second, WM_DESTROY, 0 } }));
    // The destroyed handle must be known as such: it has no SDL window any more, and destroying it
    // again fails.
    EXPECT_EQ(Win32GetSdlWindow(second), nullptr);
    EXPECT_EQ(DestroyWindow(second), FALSE);
}

TEST_F(WindowMessagesTest, ClassNamesAreUniqueAndCreationNeedsARegisteredClass)
{
    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = RecordingProc;
    // The prefix has 18 letters, so only the number is kept: WindowMessagesTest4 becomes
    // windowmessagestest4. Class names are compared without regard to case, so this one counts as
    // taken.
    const std::string sameNameOtherCase = "windowmessagestest" + className.substr(18);
    windowClass.lpszClassName = sameNameOtherCase.c_str();
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(WindowMessagesTest, AClassIsUnregisteredOnlyWithoutOpenWindowsAndThenRegistersAgain)
{
    EXPECT_EQ(UnregisterClassA(className.c_str(), nullptr), FALSE) << "its window is open";
    EXPECT_EQ(UnregisterClassA("NoSuchClass", nullptr), FALSE);
    ASSERT_EQ(DestroyWindow(window), TRUE);
    // The old handle is gone; TearDown must not be left with it if an assertion ends the test
    // early.
    window = nullptr;
    EXPECT_EQ(UnregisterClassA(className.c_str(), nullptr), TRUE);
    EXPECT_EQ(CreateWindowExA(0, className.c_str(), "x", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = className.c_str();
    EXPECT_NE(RegisterClassA(&windowClass), 0) << "the name is free again";
    // Kept in the fixture's field, so that TearDown destroys the new window.
    window = Create(WS_POPUP);
    EXPECT_NE(window, nullptr);
}

struct KeyCase {
    // Also the last part of the test's name, so it must be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    SDL_Scancode scancode;
    Uint16 modifiers;
    // Everything the press and the release together deliver. No case lists a message for the
    // release, so one that appeared would fail the test.
    Messages expected;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const KeyCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class WindowKeyTranslationTest : public WindowMessagesTest, public ::testing::WithParamInterface<KeyCase> {
};

TEST_P(WindowKeyTranslationTest, KeyDownGivesItsMessages)
{
    const KeyCase& key = GetParam();
    const Messages messages = Pass({ Key(SDL_KEYDOWN, sdlWindow, key.scancode, key.modifiers),
        Key(SDL_KEYUP, sdlWindow, key.scancode, key.modifiers) });
    EXPECT_EQ(messages, key.expected);
}

// Without Num Lock the keypad gives the navigation keys, with it the digits and the decimal point.
// Only Backspace, Tab, Enter and Esc add a WM_CHAR here, and Ctrl turns the 13 of Enter into 10.
// An empty list means the key is swallowed: the left Alt does that to Esc, Left and Enter, while
// the right Alt lets Enter through.
const KeyCase kKeyCases[] = {
    { "End", SDL_SCANCODE_END, KMOD_NONE, { { WM_KEYDOWN, VK_END } } },
    { "Home", SDL_SCANCODE_HOME, KMOD_NONE, { { WM_KEYDOWN, VK_HOME } } },
    { "Left", SDL_SCANCODE_LEFT, KMOD_NONE, { { WM_KEYDOWN, VK_LEFT } } },
    { "Up", SDL_SCANCODE_UP, KMOD_NONE, { { WM_KEYDOWN, VK_UP } } },
    { "Right", SDL_SCANCODE_RIGHT, KMOD_NONE, { { WM_KEYDOWN, VK_RIGHT } } },
    { "Down", SDL_SCANCODE_DOWN, KMOD_NONE, { { WM_KEYDOWN, VK_DOWN } } },
    { "Select", SDL_SCANCODE_SELECT, KMOD_NONE, { { WM_KEYDOWN, VK_SELECT } } },
    { "Execute", SDL_SCANCODE_EXECUTE, KMOD_NONE, { { WM_KEYDOWN, VK_EXECUTE } } },
    { "Insert", SDL_SCANCODE_INSERT, KMOD_NONE, { { WM_KEYDOWN, VK_INSERT } } },
    { "Delete", SDL_SCANCODE_DELETE, KMOD_NONE, { { WM_KEYDOWN, VK_DELETE } } },
    { "PrintScreenNeverGoesDown", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, {} },
    { "Keypad1AsEnd", SDL_SCANCODE_KP_1, KMOD_NONE, { { WM_KEYDOWN, VK_END } } },
    { "Keypad7AsHome", SDL_SCANCODE_KP_7, KMOD_NONE, { { WM_KEYDOWN, VK_HOME } } },
    { "Keypad4AsLeft", SDL_SCANCODE_KP_4, KMOD_NONE, { { WM_KEYDOWN, VK_LEFT } } },
    { "Keypad8AsUp", SDL_SCANCODE_KP_8, KMOD_NONE, { { WM_KEYDOWN, VK_UP } } },
    { "Keypad6AsRight", SDL_SCANCODE_KP_6, KMOD_NONE, { { WM_KEYDOWN, VK_RIGHT } } },
    { "Keypad2AsDown", SDL_SCANCODE_KP_2, KMOD_NONE, { { WM_KEYDOWN, VK_DOWN } } },
    { "Keypad0AsInsert", SDL_SCANCODE_KP_0, KMOD_NONE, { { WM_KEYDOWN, VK_INSERT } } },
    { "KeypadPointAsDelete", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, { { WM_KEYDOWN, VK_DELETE } } },
    { "Keypad7WithNumLockIsADigit", SDL_SCANCODE_KP_7, KMOD_NUM, { { WM_KEYDOWN, VK_NUMPAD0 + 7 } } },
    { "KeypadPointWithNumLockIsDecimal", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, { { WM_KEYDOWN, VK_DECIMAL } } },
    { "Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, { { WM_KEYDOWN, VK_BACK }, { WM_CHAR, 8 } } },
    { "Tab", SDL_SCANCODE_TAB, KMOD_NONE, { { WM_KEYDOWN, VK_TAB }, { WM_CHAR, 9 } } },
    { "ShiftTab", SDL_SCANCODE_TAB, KMOD_LSHIFT, { { WM_KEYDOWN, VK_TAB }, { WM_CHAR, 9 } } },
    { "Enter", SDL_SCANCODE_RETURN, KMOD_NONE, { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 13 } } },
    { "KeypadEnter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 13 } } },
    { "CtrlEnter", SDL_SCANCODE_RETURN, KMOD_LCTRL, { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 10 } } },
    { "RightCtrlEnter", SDL_SCANCODE_RETURN, KMOD_RCTRL, { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 10 } } },
    { "Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, { { WM_KEYDOWN, VK_ESCAPE }, { WM_CHAR, 27 } } },
    { "LeftAltEsc", SDL_SCANCODE_ESCAPE, KMOD_LALT, {} },
    { "LeftAltLeft", SDL_SCANCODE_LEFT, KMOD_LALT, {} },
    { "LeftAltEnter", SDL_SCANCODE_RETURN, KMOD_LALT, {} },
    { "RightAltEnter", SDL_SCANCODE_RETURN, KMOD_RALT, { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 13 } } },
    { "F2", SDL_SCANCODE_F2, KMOD_NONE, { { WM_KEYDOWN, VK_F2 } } },
};

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeyTranslationTest, ::testing::ValuesIn(kKeyCases),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(WindowMessagesTest, RepeatsGiveTheirMessagesAgain)
{
    // The closing 1 marks a repeat of a held key. It must give the same messages as a first press:
    // Backspace its WM_CHAR again, Left only its WM_KEYDOWN.
    const Messages messages = Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_BACKSPACE),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 1),
        Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_LEFT, KMOD_NONE, 1) });
    EXPECT_EQ(messages, (Messages { { WM_KEYDOWN, VK_BACK }, { WM_CHAR, 8 }, { WM_KEYDOWN, VK_BACK }, { WM_CHAR, 8 },
                            { WM_KEYDOWN, VK_LEFT } }));
}

TEST_F(WindowMessagesTest, TranslatedCharacterComesBeforeMessagesAlreadyWaiting)
{
    // Translated directly, so all three events wait as messages before the first peek. The 27 of
    // Esc is made only when its WM_KEYDOWN is taken out, and still has to come before the
    // WM_KEYDOWN of Tab that was already waiting.
    Win32TranslateSdlEvent(Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_ESCAPE));
    Win32TranslateSdlEvent(Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_TAB));
    Win32TranslateSdlEvent(Text(sdlWindow, "a"));
    EXPECT_EQ(Drain(), (Messages { { WM_KEYDOWN, VK_ESCAPE }, { WM_CHAR, 27 }, { WM_KEYDOWN, VK_TAB },
                           { WM_CHAR, 9 }, { WM_CHAR, 'a' } }));
}

struct TextCase {
    const char* name;
    const char* utf8;
    // One code page 1250 value for each expected WM_CHAR, in order.
    std::vector<WPARAM> expected;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const TextCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class WindowTextTest : public WindowMessagesTest, public ::testing::WithParamInterface<TextCase> {
};

// A single text event may hold several characters; each must arrive as its own WM_CHAR, with no
// WM_KEYDOWN among them.
TEST_P(WindowTextTest, TypedTextBecomesCp1250Characters)
{
    const TextCase& text = GetParam();
    Messages expected;
    for (const WPARAM character : text.expected) {
        expected.emplace_back(WM_CHAR, character);
    }
    EXPECT_EQ(Pass({ Text(sdlWindow, text.utf8) }), expected);
}

// A character that code page 1250 lacks gives one question mark however many bytes it has, as the
// three-byte and four-byte cases show. The literal in MalformedByte is split because the b would
// otherwise be read as another digit of the hex escape.
const TextCase kTextCases[] = {
    { "Ascii", "a", { 97 } },
    { "Space", " ", { 32 } },
    { "HungarianLongO", "\xC5\x91", { 0xF5 } },
    { "HungarianLongUUpper", "\xC5\xB0", { 0xDB } },
    { "CzechSAndZCaron", "\xC5\xA1\xC5\xBE", { 0x9A, 0x9E } },
    { "PolishSAcuteAndCAcute", "\xC5\x9A\xC4\x87", { 0x8C, 0xE6 } },
    { "Euro", "\xE2\x82\xAC", { 0x80 } },
    { "DotAbove", "\xCB\x99", { 0xFF } },
    { "Latin1Eacute", "\xC3\xA9", { 0xE9 } },
    { "UnmappableLatin1", "\xC3\xB1", { '?' } },
    { "UnmappableCjk", "\xE6\x97\xA5", { '?' } },
    { "UnmappableEmoji", "\xF0\x9F\x98\x80", { '?' } },
    { "MalformedByte", "\xFF" "b", { '?', 'b' } },
    { "MixedWord", "k\xC3\xB6r", { 'k', 0xF6, 'r' } },
};

INSTANTIATE_TEST_SUITE_P(Text, WindowTextTest, ::testing::ValuesIn(kTextCases),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(WindowMessagesTest, KeyPressedAndReleasedWithinOnePassReadsDownOnceToTheFirstReader)
{
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, sdlWindow, SDL_SCANCODE_ESCAPE) });
    // The key is already up, so the first query answers from a remembered press and uses it up;
    // the second finds nothing. Without that memory a tap shorter than one pass would be lost.
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
}

TEST_F(WindowMessagesTest, HeldKeyReadsDownOnEveryQueryUntilReleased)
{
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_LCTRL, KMOD_LCTRL) });
    // The bit 0x8000 says the key is down now. Unlike the remembered press of a quick tap, reading
    // it does not use it up.
    EXPECT_NE(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL), 0);
    Pass({ Key(SDL_KEYUP, sdlWindow, SDL_SCANCODE_LCTRL) });
    // The press was read while the key was held, so nothing remembered is left to report after the
    // release.
    EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
}

TEST_F(WindowMessagesTest, KeypadReleaseMatchesItsPressAfterNumLockChanged)
{
    // Pressed without Num Lock, the key counts as Home. The release arrives with Num Lock on, when
    // the same key would mean the digit 7; it must still release Home, or Home would stay down.
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_KP_7) });
    // This query also uses up the remembered press, so the later zero really shows that the key
    // was released.
    EXPECT_NE(GetAsyncKeyState(VK_HOME), 0);
    Pass({ Key(SDL_KEYUP, sdlWindow, SDL_SCANCODE_KP_7, KMOD_NUM) });
    EXPECT_EQ(GetAsyncKeyState(VK_HOME), 0);
}

// A click quicker than one pass (a tap, a remote desktop's click) is seen down by every reader of
// the next frame, and up from the pass after.
TEST_F(WindowMessagesTest, AButtonPressedAndReleasedWithinOnePassReadsDownForOneFrame)
{
    Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT),
        Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT) });
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "the second reader of the frame sees it too";
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
    // An empty pass stands for the next frame: the click was read in the last one, so it may now
    // go up.
    Pass({});
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(WindowMessagesTest, AQuickClickUnreadStaysDownUntilAReaderSawIt)
{
    Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT),
        Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT) });
    // Nobody has asked for the button yet, so this pass must not end the click. The pass after the
    // query does.
    Pass({});
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    Pass({});
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(WindowMessagesTest, HeldButtonsReadAsTheyAreNow)
{
    Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_RIGHT) });
    EXPECT_NE(GetAsyncKeyState(VK_RBUTTON), 0);
    // Unlike a quick click that was read, a button still held stays down through further passes.
    Pass({});
    EXPECT_NE(GetAsyncKeyState(VK_RBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    Pass({ Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_RIGHT) });
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0) << "a press already read goes up at once";
}

// Where a button went down and came up, in client coordinates; until it comes up, the release
// is the pointer's place.
struct ClientButtonPoints {
    POINT down;
    POINT up;
};

// Win32GetButtonPoints gives screen coordinates; both points are turned into client coordinates so
// that they compare directly with the positions put into the events.
ClientButtonPoints ButtonPointsOf(const HWND window, const int virtualKey)
{
    ClientButtonPoints points {};
    EXPECT_NE(Win32GetButtonPoints(virtualKey, &points.down, &points.up), FALSE);
    ScreenToClient(window, &points.down);
    ScreenToClient(window, &points.up);
    return points;
}

// A press forgets the last click's release: while the second of two clicks is held, its release
// point follows the pointer, and the first click's is not given again.
TEST_F(WindowMessagesTest, TheSecondOfTwoClicksReleasesWhereThePointerIs)
{
    struct Case {
        int virtualKey;
        Uint8 button;
    };
    for (const Case c : {Case {VK_LBUTTON, SDL_BUTTON_LEFT}, Case {VK_RBUTTON, SDL_BUTTON_RIGHT}}) {
        // Names the button in a failure message, since both run through the same checks.
        SCOPED_TRACE(c.virtualKey);
        Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, c.button, 120, 80),
            Button(SDL_MOUSEBUTTONUP, sdlWindow, c.button, 122, 81) });
        // The second press is not released yet, so its release point has to be the pointer's 450,
        // 320 and not the 122, 81 of the first click.
        Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, c.button, 400, 300), Motion(sdlWindow, 450, 320) });
        ClientButtonPoints points = ButtonPointsOf(window, c.virtualKey);
        EXPECT_EQ(points.down.x, 400);
        EXPECT_EQ(points.down.y, 300);
        EXPECT_EQ(points.up.x, 450) << "the first click's release was given";
        EXPECT_EQ(points.up.y, 320);
        // Once the button is up, its release point stays at 455, 322, and the motion to 700, 500
        // that follows must not move it.
        Pass({ Button(SDL_MOUSEBUTTONUP, sdlWindow, c.button, 455, 322), Motion(sdlWindow, 700, 500) });
        points = ButtonPointsOf(window, c.virtualKey);
        EXPECT_EQ(points.down.x, 400);
        EXPECT_EQ(points.up.x, 455);
        EXPECT_EQ(points.up.y, 322);
    }
}

TEST_F(WindowMessagesTest, FocusLostClearsEveryKeyAndButton)
{
    // Sets up three kinds of state: F2 held, Esc pressed and released but not yet read, and a
    // mouse button held. None is queried before the focus goes, so the zeros below come from the
    // loss of focus.
    Pass({ Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_F2), Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_ESCAPE),
        Key(SDL_KEYUP, sdlWindow, SDL_SCANCODE_ESCAPE), Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT) });
    const Messages messages = Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_FOCUS_LOST) });
    EXPECT_EQ(messages, (Messages { { WM_ACTIVATE, WA_INACTIVE } }));
    EXPECT_EQ(GetAsyncKeyState(VK_F2), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_FOCUS_GAINED) }),
        (Messages { { WM_ACTIVATE, WA_ACTIVE } }));
    // Minimizing deactivates the window just as losing the focus does, without a focus event of
    // its own.
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_MINIMIZED) }),
        (Messages { { WM_ACTIVATE, WA_INACTIVE } }));
}

// The answer KeyboardFree gives. It is a global because the probe is a plain function pointer and
// cannot carry state of its own.
bool g_keyboardFree = false;

bool KeyboardFree(SDL_Window*)
{
    return g_keyboardFree;
}

// Without a window manager no focus event comes back once another window had the focus: a click
// in the window makes it active again, and so does the pointer entering it while no other window
// holds the keyboard. Where one does (a window manager gave it away), entering changes nothing.
TEST_F(WindowMessagesTest, AClickOrThePointerEnteringWithTheKeyboardFreeActivatesAgain)
{
    Win32SetKeyboardFocusProbeForTesting(&KeyboardFree);
    g_keyboardFree = false;
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_ENTER) }), Messages {}) << "active: nothing to do";
    EXPECT_EQ(Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT) }), Messages {});
    // Releases the button, so that the next click is a new press.
    Pass({ Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT) });

    Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_FOCUS_LOST) });
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_ENTER) }), Messages {}) << "another window has the keyboard";
    // The keyboard is still not free here, so it is the click that activates, and WA_CLICKACTIVE
    // tells that apart from the other ways. The press itself gives no message; it only shows in
    // the button's state.
    EXPECT_EQ(Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT) }),
        (Messages { { WM_ACTIVATE, WA_CLICKACTIVE } }));
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON), 0) << "the click itself counts";
    EXPECT_EQ(Pass({ Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT) }), Messages {});

    Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_FOCUS_LOST) });
    g_keyboardFree = true;
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_ENTER) }), (Messages { { WM_ACTIVATE, WA_ACTIVE } }));
    // The window is active by now, so neither entering again nor a click may send a second
    // WM_ACTIVATE.
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_ENTER) }), Messages {});
    EXPECT_EQ(Pass({ Button(SDL_MOUSEBUTTONDOWN, sdlWindow, SDL_BUTTON_LEFT) }), Messages {});
    Pass({ Button(SDL_MOUSEBUTTONUP, sdlWindow, SDL_BUTTON_LEFT) });

    Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_MINIMIZED) });
    // The ordinary way back still works: a focus event activates the window after it was
    // minimized, and entering then adds nothing.
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_FOCUS_GAINED) }),
        (Messages { { WM_ACTIVATE, WA_ACTIVE } }));
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_ENTER) }), Messages {}) << "active again";
    // Takes the probe out again; it is not tied to the window, so later tests would otherwise
    // depend on g_keyboardFree.
    Win32SetKeyboardFocusProbeForTesting(nullptr);
}

TEST_F(WindowMessagesTest, CloseBoxAndQuitEventAskToCloseWithoutDestroying)
{
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE) }), (Messages { { WM_CLOSE, 0 } }));
    // A quit event names no window, yet it must arrive as WM_CLOSE at the fixture's window, which
    // Drain checks.
    EXPECT_EQ(Pass({ Quit() }), (Messages { { WM_CLOSE, 0 } }));
    // The recording procedure does nothing on WM_CLOSE, so the window must still be there: closing
    // is a request that the procedure decides on.
    EXPECT_EQ(Win32GetSdlWindow(window), sdlWindow);
}

TEST_F(WindowMessagesTest, QuitMessageComesAfterWaitingMessagesAndOnce)
{
    Win32TranslateSdlEvent(WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE));
    PostQuitMessage(7);
    MSG message {};
    ASSERT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), TRUE);
    EXPECT_EQ(message.message, WM_CLOSE);
    // PM_NOREMOVE only looks: WM_QUIT has to be there again for the next peek, and be gone after
    // the one that removes it.
    ASSERT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE), TRUE);
    EXPECT_EQ(message.message, WM_QUIT);
    ASSERT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), TRUE);
    EXPECT_EQ(message.message, WM_QUIT);
    // The exit code given to PostQuitMessage travels in wParam. The message belongs to no window,
    // so its handle is null.
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), FALSE);
}

// A peek for a range first takes every event waiting, then answers with the first message within
// the range: the messages before and after it, input too, stay in their order; PM_REMOVE takes out
// only the one found.
TEST_F(WindowMessagesTest, APeekForARangeFindsTheFirstWaitingMessageInItAndKeepsTheRest)
{
    // Fills only SDL's queue and, unlike Pass, runs no loop, so it is the peek under test that has
    // to take the events in.
    const auto push = [](const std::vector<SDL_Event>& events) {
        for (SDL_Event event : events) {
            SDL_PushEvent(&event);
        }
    };
    const SDL_Event left = Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_LEFT);
    const SDL_Event right = Key(SDL_KEYDOWN, sdlWindow, SDL_SCANCODE_RIGHT);
    MSG message {};
    push({ left, Quit(), right });
    ASSERT_EQ(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE), TRUE);
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.hwnd, window);
    // The peek did not remove WM_CLOSE, so it is still between the two keys, where it came in.
    EXPECT_EQ(Drain(), (Messages { { WM_KEYDOWN, VK_LEFT }, { WM_CLOSE, 0 }, { WM_KEYDOWN, VK_RIGHT } }));

    push({ left, right });
    EXPECT_EQ(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE), FALSE) << "none in the range";
    EXPECT_EQ(Drain(), (Messages { { WM_KEYDOWN, VK_LEFT }, { WM_KEYDOWN, VK_RIGHT } }));

    push({ left, WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE), right });
    ASSERT_EQ(PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE), TRUE);
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(Drain(), (Messages { { WM_KEYDOWN, VK_LEFT }, { WM_KEYDOWN, VK_RIGHT } }));

    // A range that names WM_QUIT finds it at once, although a key press is waiting too. With
    // PM_REMOVE it is used up, and the drain afterwards gives only the key.
    PostQuitMessage(3);
    push({ left });
    ASSERT_EQ(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), TRUE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(Drain(), (Messages { { WM_KEYDOWN, VK_LEFT } }));
}

TEST_F(WindowMessagesTest, DestroyingAWindowDropsItsWaitingMessages)
{
    const HWND second = Create(WS_POPUP);
    ASSERT_NE(second, nullptr);
    // Both windows get a waiting WM_CLOSE. Only the one for the fixture's window may be left after
    // the second window is destroyed.
    Win32TranslateSdlEvent(WindowChange(Win32GetSdlWindow(second), SDL_WINDOWEVENT_CLOSE));
    Win32TranslateSdlEvent(WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE));
    DestroyWindow(second);
    EXPECT_EQ(Drain(), (Messages { { WM_CLOSE, 0 } }));
}

TEST_F(WindowMessagesTest, EventsOfOtherWindowsAreIgnored)
{
    // Made directly through SDL, so no window handle belongs to it. Its events must give no
    // messages and must leave the key state alone too.
    SDL_Window* const foreign = SDL_CreateWindow("foreign", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(Pass({ Key(SDL_KEYDOWN, foreign, SDL_SCANCODE_ESCAPE), Text(foreign, "a"),
                  WindowChange(foreign, SDL_WINDOWEVENT_CLOSE) }),
        Messages {});
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    SDL_DestroyWindow(foreign);
}

TEST_F(WindowMessagesTest, SubclassProcedureSeesMessagesFirstAndPassesThemOn)
{
    // These are static because a lambda can become a WNDPROC only if it captures nothing. Being
    // static, the list keeps its content between runs and is cleared first.
    static WNDPROC previous = nullptr;
    static std::vector<UINT> seen;
    seen.clear();
    const WNDPROC subclass = [](const HWND target, const UINT message, const WPARAM wParam, const LPARAM lParam) {
        seen.push_back(message);
        return CallWindowProcA(previous, target, message, wParam, lParam);
    };
    // The call returns the procedure it replaces, which the new one needs for passing messages on.
    // It is stored before the next message is dispatched.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
    EXPECT_EQ(previous, &RecordingProc);
    EXPECT_EQ(Pass({ WindowChange(sdlWindow, SDL_WINDOWEVENT_CLOSE) }), (Messages { { WM_CLOSE, 0 } }));
    EXPECT_EQ(seen, (std::vector<UINT> { WM_CLOSE }));
    // Puts the old procedure back and gets the replaced one in return. The window's last messages
    // in TearDown then go straight to RecordingProc.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous)),
        reinterpret_cast<LONG_PTR>(subclass));
    // Without a window there is nothing to replace, and the call returns 0.
    EXPECT_EQ(SetWindowLongPtrA(nullptr, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)), 0);
}

TEST_F(WindowMessagesTest, TitleTakesCp1250Text)
{
    EXPECT_EQ(SetWindowTextA(window, "12.5 FPS \x8A"), TRUE);
    // Byte 8A is an S with a caron in code page 1250. SDL takes titles as UTF-8, where the same
    // letter is C5 A0, so the title has to be converted on the way.
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "12.5 FPS \xC5\xA0");
}

TEST_F(WindowMessagesTest, ScreenMetricsAreTheDesktopWithoutFrames)
{
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    // With frame and caption sizes of zero, code that adds them to a picture's size still asks for
    // exactly that size.
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
}

TEST_F(WindowMessagesTest, RebuiltSdlWindowKeepsTheHandleAndItsEvents)
{
    SetWindowTextA(window, "rebuilt");
    // Replaces the SDL window behind an unchanged handle. Title, size and OpenGL support must
    // carry over, and a lookup by the handle must give the new window.
    SDL_Window* const rebuilt = Win32RebuildSdlWindow(window);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Win32GetSdlWindow(window), rebuilt);
    EXPECT_STREQ(SDL_GetWindowTitle(rebuilt), "rebuilt");
    EXPECT_NE(SDL_GetWindowFlags(rebuilt) & SDL_WINDOW_OPENGL, 0u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(rebuilt, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The fixture's pointer still names the window that was replaced, so it is brought up to date.
    sdlWindow = rebuilt;
    // Events for the new SDL window must reach the old handle, which Drain checks for each
    // message.
    EXPECT_EQ(Pass({ WindowChange(rebuilt, SDL_WINDOWEVENT_CLOSE) }), (Messages { { WM_CLOSE, 0 } }));
}

} // namespace
