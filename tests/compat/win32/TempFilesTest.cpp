#include "compat/win32/Win32TempFiles.h"

#include "compat/win32/Win32Errors.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(TempFilesTest, EachProcessWritesThroughANameOfItsOwn)
{
    char temporary[64];
    ASSERT_TRUE(TemporaryFileFor("\\save\\ruma.sav", temporary, sizeof temporary));
    EXPECT_EQ(std::string(temporary), "\\save\\ruma.sav." + std::to_string(::getpid()) + ".tmp");
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
    char small[12];
    EXPECT_FALSE(TemporaryFileFor("\\save\\ruma.sav", small, sizeof small));
}

// What killed writes left goes, in any case spelling: the plain name of older versions, this
// process's (which has written nothing yet) and those of processes that no longer run. A running
// copy's file, other names and folders stay.
TEST(TempFilesTest, LeftoversOfFinishedProcessesAreRemoved)
{
    const TempFolder folder;
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    for (const std::string& name : {std::string("ruma.sav"), std::string("ruma.sav.tmp"), "RUMA.SAV." + self + ".TMP",
                                    std::string("ruma.sav.2147483646.tmp"), "ruma.sav." + parent + ".tmp",
                                    std::string("ruma.sav.12a.tmp"), std::string("ruma.sav..tmp"),
                                    std::string("ruma.sav.bad"), std::string("ruma_01.sav.tmp"),
                                    std::string("xruma.sav.tmp")}) {
        folder.Write(name, "x");
    }
    std::filesystem::create_directory(folder.Path() / "ruma.sav.2147483645.tmp");

    const std::vector<std::string> removed = RemoveLeftoverTemporaries((folder.WindowsPath() + "\\RUMA.sav").c_str());
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
              (std::set<std::string>{(folder.Path() / "ruma.sav.tmp").string(),
                                     (folder.Path() / ("RUMA.SAV." + self + ".TMP")).string(),
                                     (folder.Path() / "ruma.sav.2147483646.tmp").string()}));
    EXPECT_EQ(Names(folder.Path()),
              (std::set<std::string>{"ruma.sav", "ruma.sav." + parent + ".tmp", "ruma.sav.12a.tmp", "ruma.sav..tmp",
                                     "ruma.sav.bad", "ruma_01.sav.tmp", "xruma.sav.tmp", "ruma.sav.2147483645.tmp"}));
    EXPECT_TRUE(RemoveLeftoverTemporaries((folder.WindowsPath() + "\\missing\\ruma.sav").c_str()).empty());
}

// The first free name of "<file>.bad", "<file>.2.bad" ... "<file>.99.bad"; with all of them taken
// the file stays where it is.
TEST(TempFilesTest, AFileIsKeptAsideUnderTheFirstFreeNumberedName)
{
    const TempFolder folder;
    const std::string file = folder.WindowsPath() + "\\Caldrevin.ini";
    folder.Write("Caldrevin.ini", "first");
    char kept[512];
    ASSERT_TRUE(KeepFileAside(file.c_str(), kept, sizeof kept));
    EXPECT_EQ(std::string(kept), file + ".bad");
    folder.Write("Caldrevin.ini", "second");
    folder.Write("Caldrevin.ini.3.bad", "taken");
    ASSERT_TRUE(KeepFileAside(file.c_str(), kept, sizeof kept));
    EXPECT_EQ(std::string(kept), file + ".2.bad");
    folder.Write("Caldrevin.ini", "third");
    ASSERT_TRUE(KeepFileAside(file.c_str(), kept, sizeof kept));
    EXPECT_EQ(std::string(kept), file + ".4.bad");
    EXPECT_EQ(folder.Read("Caldrevin.ini.2.bad"), "second");
    EXPECT_EQ(folder.Read("Caldrevin.ini.3.bad"), "taken");

    for (int number = 5; number <= 99; ++number) {
        folder.Write("Caldrevin.ini." + std::to_string(number) + ".bad", "taken");
    }
    folder.Write("Caldrevin.ini", "last");
    EXPECT_FALSE(KeepFileAside(file.c_str(), kept, sizeof kept));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_STREQ(kept, "");
    EXPECT_EQ(folder.Read("Caldrevin.ini"), "last");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Caldrevin.ini.100.bad"));
    EXPECT_FALSE(KeepFileAside((folder.WindowsPath() + "\\missing.ini").c_str(), kept, sizeof kept));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// How the process that watches a folder for its end comes to that end.
enum class WatchingProcessEnd {
    Aborts,
    // A kill of its whole process group, as Ctrl-C in a terminal or a time limit sends.
    ItsGroupIsKilled,
};

// Starts a process that watches the folder for its end and then ends so; waits for it. The
// watcher's exec and its removal follow its end: they are given ten seconds, far more than they
// take, so a watcher that never removes the folder fails the test instead of hanging it.
bool FolderGoesWhenTheWatchingProcessEnds(const std::filesystem::path& folder, const WatchingProcessEnd end)
{
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        RemoveFolderAtProcessEndForTesting(folder.c_str());
        if (end == WatchingProcessEnd::ItsGroupIsKilled) {
            ::kill(0, SIGKILL);
        }
        std::abort();
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    for (int wait = 0; wait < 1000 && std::filesystem::exists(folder); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !std::filesystem::exists(folder);
}

// However the process ends, the folder goes with all below it.
TEST(TempFilesTest, AFolderWatchedForTheProcessEndGoesHoweverTheProcessEnds)
{
    for (const WatchingProcessEnd end : {WatchingProcessEnd::Aborts, WatchingProcessEnd::ItsGroupIsKilled}) {
        const TempFolder parent;
        const std::filesystem::path watched = parent.Path() / "program";
        std::filesystem::create_directories(watched / "Data" / "Level_00");
        std::ofstream(watched / "Data" / "Level_00" / "note_en.srt") << "1";
        EXPECT_TRUE(FolderGoesWhenTheWatchingProcessEnds(watched, end))
            << (end == WatchingProcessEnd::Aborts ? "after an abort" : "after a kill of the process group");
        EXPECT_TRUE(std::filesystem::is_directory(parent.Path()));
    }
}

}  // namespace
