#include "compat/win32/Win32TempFiles.h"

#include "compat/win32/Win32Errors.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The first free name of "<file>.bad", "<file>.2.bad" ... "<file>.99.bad".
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
    EXPECT_FALSE(KeepFileAside((folder.WindowsPath() + "\\missing.ini").c_str(), kept, sizeof kept));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(kept, "");
}

std::string KeptName(const int number)
{
    return number == 1 ? "ruma.sav.bad" : "ruma.sav." + std::to_string(number) + ".bad";
}

// "<file>.99.bad" is the last name used. With every name taken, the file replaces the kept file
// written longest ago, the last name's among them (a kept folder stays however old), and standard
// error says which; a file that is missing replaces nothing.
TEST(TempFilesTest, WithEveryNameTakenTheOldestKeptFileGivesItsPlace)
{
    const TempFolder folder;
    const std::string file = folder.WindowsPath() + "\\ruma.sav";
    const auto start = std::filesystem::file_time_type::clock::now();
    for (int number = 1; number <= 98; ++number) {
        const std::filesystem::path kept = folder.Write(KeptName(number), "kept " + std::to_string(number));
        std::filesystem::last_write_time(kept, start + std::chrono::hours(number));
    }
    folder.Write("ruma.sav", "99th");
    char kept[512];
    testing::internal::CaptureStderr();
    ASSERT_TRUE(KeepFileAside(file.c_str(), kept, sizeof kept));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::string(kept), file + ".99.bad");
    std::filesystem::last_write_time(folder.Path() / KeptName(99), start + std::chrono::hours(99));

    std::filesystem::last_write_time(folder.Path() / KeptName(37), start - std::chrono::hours(1));
    std::filesystem::remove(folder.Path() / KeptName(5));
    std::filesystem::create_directory(folder.Path() / KeptName(5));
    std::filesystem::last_write_time(folder.Path() / KeptName(5), start - std::chrono::hours(2));
    folder.Write("ruma.sav", "newest");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(KeepFileAside(file.c_str(), kept, sizeof kept));
    const std::string disk = (folder.Path() / "ruma.sav").string();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caldrevin: \"" + disk + ".bad\" to \"" + disk +
                                                          ".99.bad\" are all taken: \"" + disk +
                                                          ".37.bad\", the oldest of them, is replaced\n");
    EXPECT_EQ(std::string(kept), file + ".37.bad");
    EXPECT_EQ(folder.Read(KeptName(37)), "newest");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "ruma.sav"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / KeptName(5)));
    EXPECT_EQ(folder.Read(KeptName(36)), "kept 36");
    EXPECT_EQ(folder.Read(KeptName(99)), "99th");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "ruma.sav.100.bad"));

    std::filesystem::last_write_time(folder.Path() / KeptName(99), start - std::chrono::hours(3));
    folder.Write("ruma.sav", "after the last");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(KeepFileAside(file.c_str(), kept, sizeof kept));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(kept), file + ".99.bad") << "the last name is one of the kept files";
    EXPECT_EQ(folder.Read(KeptName(99)), "after the last");
    EXPECT_EQ(folder.Read(KeptName(37)), "newest");

    EXPECT_FALSE(KeepFileAside(file.c_str(), kept, sizeof kept)) << "the file is missing";
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(kept, "");
    EXPECT_EQ(folder.Read(KeptName(1)), "kept 1");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 99);
}

// How the process that watches a folder for its end comes to that end.
enum class WatchingProcessEnd {
    Aborts,
    // A kill of its whole process group, as Ctrl-C in a terminal or a time limit sends.
    ItsGroupIsKilled,
};

// Starts a process that watches the folder for its end and then ends so; waits for it. The
// watcher's exec and its removal follow its end, late on a loaded machine: the wait goes on until
// the folder is gone, and a minute guards so that a watcher that never removes it fails the test
// instead of hanging it.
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
    for (const HangGuard guard; !guard.Expired() && std::filesystem::exists(folder);) {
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
