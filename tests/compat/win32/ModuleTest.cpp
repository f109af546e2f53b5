/*
 * Checks that GetModuleFileNameA gives the running program's path with backslashes, in code page
 * 1250 and cut to the caller's buffer. Expected paths come from /proc/self/exe;
 * SetModuleFolderForTesting replaces the folder and keeps the executable's name. That override
 * outlasts the call, so the fixture clears it after each test.
 */
#include "compat/win32/Win32Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

std::string ExecutableName()
{
    return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

std::string ModuleFileName()
{
    char buffer[260] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
}

class ModuleTest : public testing::Test {
protected:
    ~ModuleTest() override { SetModuleFolderForTesting(nullptr); }
};

TEST_F(ModuleTest, TheExecutablePathHasTheWindowsForm)
{
    std::string expected = std::filesystem::read_symlink("/proc/self/exe").string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(ModuleFileName(), expected);
}

TEST_F(ModuleTest, TheTestHookMovesTheProgramFolder)
{
    SetModuleFolderForTesting("/tmp/caldrevin-game/");
    EXPECT_EQ(ModuleFileName(), "\\tmp\\caldrevin-game\\" + ExecutableName());
    SetModuleFolderForTesting(nullptr);
    EXPECT_EQ(ModuleFileName().find("caldrevin-game"), std::string::npos);
}

TEST_F(ModuleTest, Utf8FoldersBecomeCp1250)
{
    // C3 81 becomes the single byte C1 and C3 AD becomes ED; the last character has no place in
    // the code page and turns into one question mark.
    SetModuleFolderForTesting("/tmp/\xC3\x81rv\xC3\xADz/\xE6\x97\xA5");
    EXPECT_EQ(ModuleFileName(), "\\tmp\\\xC1rv\xEDz\\?\\" + ExecutableName());
}

TEST_F(ModuleTest, ASmallBufferGetsATerminatedPrefix)
{
    SetModuleFolderForTesting("/tmp/caldrevin-game");
    char buffer[8];
    // Seven characters and the terminator fill the eight bytes. A result equal to the buffer size,
    // not 7, tells the caller that the path was cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), sizeof buffer);
    EXPECT_STREQ(buffer, "\\tmp\\ca");
}

TEST_F(ModuleTest, OnlyTheProgramItselfIsKnown)
{
    char buffer[260] = {};
    int other = 0;
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HINSTANCE>(&other), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 0), 0u);
}

}  // namespace
