/*
 * Checks which ShellExecuteA calls reach an opener and what code the refused ones return. The
 * tests write real files into a temporary folder and ask for them by backslash paths; where a
 * start matters, a RecordingOpener gives back the arguments it was started with. It has to exist
 * before the call it is meant to record.
 */
#include "compat/win32/Win32Shell.h"
#include "tests/support/RecordingOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

class ShellTest : public testing::Test {
protected:
    std::string WindowsPathOf(const std::string& relative) const { return files.WindowsPath() + "\\" + relative; }

    TempFolder files;
};

TEST_F(ShellTest, TheOpenerGetsTheAbsoluteDiskPathAsItsOnlyArgument)
{
    const RecordingOpener opener;
    files.Write("Encyclopedia/my index; rm -rf $HOME.html", "<html/>");
    // The folder is asked for in lower case though the disk has a capital E, and the recorded path
    // must carry the disk's spelling. A shell in between would split the name at the semicolon and
    // expand $HOME.
    const HINSTANCE result = ShellExecuteA(nullptr, "open", WindowsPathOf("encyclopedia\\my index; rm -rf $HOME.html").c_str(),
                                           nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(ShellExecuteResult(result), kShellExecuteStarted);
    const std::vector<std::string> arguments = opener.WaitForArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "1");
    EXPECT_EQ(arguments[1], (files.Path() / "Encyclopedia/my index; rm -rf $HOME.html").string());
}

struct RefusedCase {
    const char* verb;
    const char* file;
    const char* parameters;
    std::intptr_t result;
};

TEST_F(ShellTest, RefusedCallsStartNothingAndSayWhy)
{
    files.Write("page.html", "<html/>");
    files.Write("folder/inside.html", "<html/>");
    const RefusedCase cases[] = {
        {"open", "missing.html", nullptr, SE_ERR_FNF},
        {"open", "folder", nullptr, SE_ERR_FNF},
        {"print", "page.html", nullptr, SE_ERR_NOASSOC},
        {"open", "page.html", "--new-window", SE_ERR_NOASSOC},
    };
    const RecordingOpener opener;
    for (const RefusedCase& refused : cases) {
        const std::string path = WindowsPathOf(refused.file);
        EXPECT_EQ(ShellExecuteResult(ShellExecuteA(nullptr, refused.verb, path.c_str(), refused.parameters, nullptr,
                                                   SW_SHOWNORMAL)),
                  refused.result)
            << refused.verb << " " << refused.file;
    }
    // Null stands outside the table because WindowsPathOf takes a std::string, which cannot be
    // built from a null pointer.
    EXPECT_EQ(ShellExecuteResult(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOWNORMAL)), SE_ERR_FNF);
    // One recorder spans all the refused calls, so a single wait covers a process started by any
    // of them.
    EXPECT_TRUE(opener.ArgumentsWithin(std::chrono::milliseconds(200)).empty());
}

TEST_F(ShellTest, AMissingOpenerIsReported)
{
    files.Write("page.html", "<html/>");
    SetShellOpenerForTesting("caldrevin-no-such-opener");
    const std::string path = WindowsPathOf("page.html");
    EXPECT_EQ(ShellExecuteResult(ShellExecuteA(nullptr, nullptr, path.c_str(), "", nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    SetShellOpenerForTesting((files.Path() / "page.html").c_str());
    EXPECT_EQ(ShellExecuteResult(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC)
        << "a file that cannot be run is no opener";
    // None of the checks above is an ASSERT, so a failed one still gets here and the setting does
    // not leak into later tests.
    SetShellOpenerForTesting(nullptr);
}

}  // namespace
