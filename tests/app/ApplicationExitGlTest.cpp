// The program's exit status when it cannot run.

#include "app/Application.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32UserFolders.h"
#include "compat/win32/Win32Window.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Checks how the program ends when it cannot start, and when a window can be made with no display.
// The fixture points the module and user folders at temporary ones, so each exit test decides what
// data Application::Run finds: nothing, or one small package that takes the start on to the
// window. The last test leaves Application out and creates windows directly under different
// SDL_VIDEODRIVER values.
LRESULT IgnoreMessages(HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// No display to reach: what a start over SSH or from a service meets.
struct NoDisplay {
    ScopedVariable display {"DISPLAY", nullptr};
    ScopedVariable wayland {"WAYLAND_DISPLAY", nullptr};
};

class ApplicationExitGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetModuleFolderForTesting(folder.Path().c_str());
        SetUserFoldersForTesting((user.Path() / "config").c_str(), (user.Path() / "data").c_str());
    }
    void TearDown() override
    {
        // Runs before the fixture's TempFolder members are destroyed, so the overrides are dropped
        // while their folders still exist.
        SetModuleFolderForTesting(nullptr);
        SetUserFoldersForTesting(nullptr, nullptr);
    }

    TempFolder folder;
    TempFolder user;
};

TEST_F(ApplicationExitGlTest, AMissingDataFolderEndsWithStatusOne)
{
    Application application;
    EXPECT_EQ(application.Run(), 1);
}

TEST_F(ApplicationExitGlTest, AWindowThatCannotBeMadeEndsWithStatusOne)
{
    WritePackage(folder, "Data/System/system.kfl", PackageImageOf("system", {{"probe.txt", "x"}}));
    WNDCLASSA taken {};
    taken.lpfnWndProc = &IgnoreMessages;
    taken.lpszClassName = "_KoRVID_WINDOW_";
    // The name must be taken before Run, so that the failure comes from the window and not from
    // missing data.
    ASSERT_NE(RegisterClassA(&taken), 0);
    Application application;
    EXPECT_EQ(application.Run(), 1);
    EXPECT_TRUE(UnregisterClassA("_KoRVID_WINDOW_", nullptr));
}

TEST_F(ApplicationExitGlTest, WithoutADisplayTheStartEndsWithOneLineAndStatusOne)
{
    WritePackage(folder, "Data/System/system.kfl", PackageImageOf("system", {{"probe.txt", "x"}}));
    const NoDisplay noDisplay;
    // An inherited value such as "offscreen" would let a window open without a display, and the
    // start would not fail.
    const ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
    testing::internal::CaptureStderr();
    i32 status = 0;
    {
        // The inner scope destroys the application while stderr is still captured, so anything its
        // destructor prints is checked too.
        Application application;
        status = application.Run();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    // The display libraries may say more on their own lines; the program says it once.
    const std::size_t line = err.find("caldrevin: no window can be opened: no display");
    // Stops here when the text is absent, since npos would make the index below run outside the
    // string.
    ASSERT_NE(line, std::string::npos) << err;
    EXPECT_TRUE(line == 0 || err[line - 1] == '\n') << err;
    // The first prefix is the expected line's own and no other follows it, so a second message
    // from the program fails the test.
    EXPECT_EQ(err.find("caldrevin:"), line) << err;
    EXPECT_EQ(err.find("caldrevin:", line + 1), std::string::npos) << err;
}

TEST(HeadlessVideoDriverGlTest, WindowsWithoutADisplayOnlyWhereSdlVideoDriverAsksForThem)
{
    struct Case {
        const char* driver;
        bool opens;
    };
    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = &IgnoreMessages;
    windowClass.lpszClassName = "HeadlessProbe";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    const NoDisplay noDisplay;
    for (const Case& test : {Case {nullptr, false}, Case {"offscreen", true}, Case {"OFFSCREEN", true},
             Case {"x11,offscreen", true}}) {
        const ScopedVariable driver("SDL_VIDEODRIVER", test.driver);
        const HWND window = CreateWindowExA(0, "HeadlessProbe", "probe", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr,
            nullptr, nullptr);
        EXPECT_EQ(window != nullptr, test.opens) << (test.driver != nullptr ? test.driver : "(unset)") << ": "
                                                 << Win32WindowFailure();
        // A class cannot be unregistered while one of its windows exists, so each window goes
        // before the final check.
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }
    EXPECT_TRUE(UnregisterClassA("HeadlessProbe", nullptr));
}

}  // namespace
