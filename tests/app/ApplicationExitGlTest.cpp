// The program's exit status when it cannot run.

#include "app/Application.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32UserFolders.h"
#include "compat/win32/Win32Window.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

LRESULT IgnoreMessages(HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

class ApplicationExitGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetModuleFolderForTesting(folder.Path().c_str());
        SetUserFoldersForTesting((user.Path() / "config").c_str(), (user.Path() / "data").c_str());
    }
    void TearDown() override
    {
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
    ASSERT_NE(RegisterClassA(&taken), 0);
    Application application;
    EXPECT_EQ(application.Run(), 1);
    EXPECT_TRUE(UnregisterClassA("_KoRVID_WINDOW_", nullptr));
}

}  // namespace
