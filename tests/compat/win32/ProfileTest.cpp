/*
 * Checks the private profile (INI file) calls: lookups, single-line edits, and replacing the file
 * on disk through a temporary one. Writes normally go to disk at once. After
 * DeferPrivateProfileWrites or HoldPrivateProfile they are kept in memory until a
 * WritePrivateProfileStringA call with null section, key and text flushes them, or
 * ReleasePrivateProfile drops them. The later tests cover the largest size a profile may have and
 * what is left out to stay within it. FileCallHook and OpenWatch let the tests observe disk calls
 * and make chosen ones fail.
 */
#include "compat/win32/Win32Profile.h"

#include "compat/win32/Win32Errors.h"
#include "tests/support/FileCallHook.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kIniName = "Caldrevin.ini";

class ProfileTest : public ::testing::Test {
protected:
    std::string IniPath(const std::string& name = kIniName) const { return folder.WindowsPath() + "\\" + name; }

    std::string Get(const char* section, const char* key, const std::string& path) const
    {
        char buffer[256];
        GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, path.c_str());
        return buffer;
    }

    std::string Get(const char* section, const char* key) const { return Get(section, key, IniPath()); }

    // Counts the entries in the folder, so that a temporary file left behind by a write shows up
    // as a second one.
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()));
    }

    TempFolder folder;
};

struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

// Names match without regard to case, and blanks, tabs included, are trimmed around names and
// values. One matching pair of quotes is taken off; a lone or mixed quote stays. A semicolon
// inside a value is part of it. The first section of a name and the first usable key in it win,
// and a second section of that name is not searched.
TEST_F(ProfileTest, ReadsValuesByTheProfileRules)
{
    // A line with a control byte is passed over: with "k=1\x7f" followed by "k=2" the answer is
    // "2". A damaged header opens no section but still ends the one before it, so a key below
    // "[b]\x02" is found neither in b nor in a.
    const ReadCase cases[] = {
        {"[Display]\r\nFullScr=true\r\n", "Display", "FullScr", "true"},
        {"[a]\nk=v\n", "a", "k", "v"},
        {"\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k", "v"},
        {"[DISPLAY]\r\nfullscr=yes", "Display", "FullScr", "yes"},
        {"  [ a ]  \r\n\t k  =  spaced value \t\r\n", "a", "k", "spaced value"},
        {"[a]\r\nk=\"quoted ; value\"\r\n", "a", "k", "quoted ; value"},
        {"[a]\r\nk='single'\r\n", "a", "k", "single"},
        {"[a]\r\nk=\"mixed'\r\n", "a", "k", "\"mixed'"},
        {"[a]\r\nk=\"\r\n", "a", "k", "\""},
        {"[a]\r\nk=true ; note\r\n", "a", "k", "true ; note"},
        {"[a]\r\nk=\r\n", "a", "k", ""},
        {"[a]\r\nk=x=y\r\n", "a", "k", "x=y"},
        {"[a]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\n", "a", "k", "1"},
        {"[a]\r\nx=1\r\n[a]\r\nk=3\r\n", "a", "k", "<none>"},
        {"[a]\r\n;k=1\r\nk\r\n", "a", "k", "<none>"},
        {"k=1\r\n[a]\r\nx=2\r\n", "a", "k", "<none>"},
        {"[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", "<none>"},
        {"[a]\r\nk=1\r\n", "b", "k", "<none>"},
        {"", "a", "k", "<none>"},
        {"[a]\r\nk=1\x01\r\n", "a", "k", "<none>"},
        {"[a]\r\nk=1\x7f\r\nk=2\r\n", "a", "k", "2"},
        {"[a]\x1b\r\nk=1\r\n", "a", "k", "<none>"},
        {"[a]\r\nk=1\r\n[b]\x02\r\nk=2\r\n", "a", "k", "1"},
        {"[a]\r\nx=1\r\n[b]\x02\r\nk=2\r\n", "a", "k", "<none>"},
        {"[a]\r\nx=1\r\n[a]\x02\r\nk=2\r\n", "a", "k", "<none>"},
        {"[a]\r\nk=\t1\t\r\n", "a", "k", "1"},
    };
    for (const ReadCase& test : cases) {
        folder.Write(kIniName, test.file);
        EXPECT_EQ(Get(test.section, test.key), test.expected) << "file: " << test.file;
    }
}

TEST_F(ProfileTest, MissingFileOrFolderGivesTheDefault)
{
    EXPECT_EQ(Get("a", "k"), "<none>");
    // A folder in the file's place must count as unreadable and lead to the default, just like a
    // missing file.
    std::filesystem::create_directory(folder.Path() / "folder.ini");
    EXPECT_EQ(Get("a", "k", IniPath("folder.ini")), "<none>");
}

TEST_F(ProfileTest, ValueIsCutToTheBufferAnd255Characters)
{
    folder.Write(kIniName, "[a]\r\nk=" + std::string(300, 'v') + "\r\n");
    char buffer[400];
    // The value has 300 characters and the buffer room for 399, so the 255 comes from the limit on
    // values and not from the buffer.
    EXPECT_EQ(GetPrivateProfileStringA("a", "k", "", buffer, sizeof buffer, IniPath().c_str()), 255u);
    EXPECT_EQ(std::string(buffer), std::string(255, 'v'));

    char small[4];
    EXPECT_EQ(GetPrivateProfileStringA("a", "k", "", small, sizeof small, IniPath().c_str()), 3u);
    EXPECT_STREQ(small, "vvv");
    // The default is cut by the same rule as a value: four bytes hold three characters and the
    // terminator.
    EXPECT_EQ(GetPrivateProfileStringA("a", "missing", "default", small, sizeof small, IniPath().c_str()), 3u);
    EXPECT_STREQ(small, "def");
}

// An unset before means that there is no file at all, while an empty string means an empty file;
// both must end up with a new section.
struct WriteCase {
    std::optional<std::string> before;
    const char* section;
    const char* key;
    const char* text;
    const char* after;
};

// A changed line is rewritten whole in the caller's spelling, so "  K = old ; x" becomes "k=new"
// and loses its indent and tail. A new key goes after the last non-blank line of its section,
// ahead of the blank lines that separate it from the next. A new section goes at the end, after a
// line break is supplied if the last line lacks one. Line ends follow those of the file, and
// damaged lines are kept but not matched.
TEST_F(ProfileTest, WritesChangeOnlyTheirLine)
{
    const WriteCase cases[] = {
        {std::nullopt, "GAME", "Subtitle", "True", "[GAME]\r\nSubtitle=True\r\n"},
        {"", "a", "k", "v", "[a]\r\nk=v\r\n"},
        {"[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        {"[a]\r\nx=1", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        {"[a]\r\n; note\r\n  K = old ; x\r\nz=2\r\n", "a", "k", "new", "[a]\r\n; note\r\nk=new\r\nz=2\r\n"},
        {"[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
        {"[a]\r\nx=1", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
        {"[a]\nx=1\n", "a", "k", "v", "[a]\nx=1\nk=v\n"},
        {"[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        {"\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2", "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        {"[display]\r\nfullscr=1\r\n", "Display", "FullScr", "True", "[display]\r\nFullScr=True\r\n"},
        {"[a]\r\nk=1\r\nk=2\r\n", "a", "k", "9", "[a]\r\nk=9\r\nk=2\r\n"},
        {"; head\r\n[a]\r\nk=1\r\n", "a", "k", "", "; head\r\n[a]\r\nk=\r\n"},
        {"[a]\r\nk=1\x01\r\n", "a", "k", "2", "[a]\r\nk=1\x01\r\nk=2\r\n"},
        {"[a]\x01\r\nk=1\r\n", "a", "k", "2", "[a]\x01\r\nk=1\r\n[a]\r\nk=2\r\n"},
    };
    for (const WriteCase& test : cases) {
        // Removes what the case before left, so that a case without a before text really starts
        // with no file. Removing a file that is not there is no error.
        std::filesystem::remove(folder.Path() / kIniName);
        if (test.before) {
            folder.Write(kIniName, *test.before);
        }
        EXPECT_TRUE(WritePrivateProfileStringA(test.section, test.key, test.text, IniPath().c_str()));
        EXPECT_EQ(folder.Read(kIniName), test.after) << "before: " << test.before.value_or("(no file)");
    }
}

TEST_F(ProfileTest, ForeignSectionsAndCommentsSurviveLaterWrites)
{
    folder.Write(kIniName, "; settings\r\n[Display]\r\nFullScr=false\r\n\r\n[Extra]\r\nName=\"kept\"\r\n");
    const std::string path = IniPath();
    for (const char* key : {"Music", "Noise", "Speech", "Movie"}) {
        // The first write finds no SOUND section and appends one at the end of the file; the other
        // three add their keys inside it, in the order written.
        WritePrivateProfileStringA("SOUND", key, "48", path.c_str());
    }
    WritePrivateProfileStringA("Display", "FullScr", "True", path.c_str());
    WritePrivateProfileStringA("GAME", "TransSpeed", "0.006600", path.c_str());

    EXPECT_EQ(folder.Read(kIniName),
        "; settings\r\n[Display]\r\nFullScr=True\r\n\r\n[Extra]\r\nName=\"kept\"\r\n"
        "[SOUND]\r\nMusic=48\r\nNoise=48\r\nSpeech=48\r\nMovie=48\r\n[GAME]\r\nTransSpeed=0.006600\r\n");
    EXPECT_EQ(Get("SOUND", "Speech"), "48");
    EXPECT_EQ(Get("Extra", "Name"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(ProfileTest, WriteUpdatesAnExistingCaseVariantOfTheFile)
{
    folder.Write("caldrevin.ini", "[a]\r\nk=1\r\n");
    // The path resolves to the existing lower-case file, so the write must update that one and not
    // put a second spelling beside it.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "k", "2", IniPath().c_str()));
    EXPECT_EQ(folder.Read("caldrevin.ini"), "[a]\r\nk=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / kIniName));
}

TEST_F(ProfileTest, FailedWritesChangeNothing)
{
    const std::string inMissingFolder = folder.WindowsPath() + "\\missing\\" + kIniName;
    // The write may not create the missing folder on the way.
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "v", inMissingFolder.c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));

    std::filesystem::create_directory(folder.Path() / "folder.ini");
    EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "v", IniPath("folder.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "folder.ini"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "folder.ini"));
}

// The file is written beside itself under this process's own name, flushed, renamed over, and
// the rename flushed, in that order.
TEST_F(ProfileTest, AWriteReplacesTheFileThroughATemporaryNameOfThisProcess)
{
    folder.Write(kIniName, "[a]\r\nk=1\r\n");
    // Installed once the file is in place, so the recorded calls are those of the write under
    // test.
    FileCallHookScope hook;
    ASSERT_TRUE(WritePrivateProfileStringA("a", "k", "2", IniPath().c_str()));
    // The name is the target's own plus the process id, which keeps two processes that write the
    // same profile from sharing a temporary file.
    const std::string temporary = (folder.Path() / kIniName).string() + "." + std::to_string(::getpid()) + ".tmp";
    const int create = hook.IndexOf(FileCall::kCreate);
    const int flush = hook.IndexOf(FileCall::kFileFlush);
    const int rename = hook.IndexOf(FileCall::kRename);
    const int folderFlush = hook.IndexOf(FileCall::kFolderFlush);
    ASSERT_GE(create, 0);
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(create)].diskPath, temporary);
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(flush)].diskPath, temporary);
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(rename)].diskPath, (folder.Path() / kIniName).string());
    // The order carries the guarantee. Flushing before the rename means the name cannot come to
    // point at data that did not reach the disk, and flushing the folder afterwards makes the
    // rename itself last.
    EXPECT_LT(create, flush);
    EXPECT_LT(flush, rename);
    EXPECT_LT(rename, folderFlush);
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=2\r\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Pairs the errno that the hook reports for a step with the Windows error code the caller must
// then see.
struct FailedStep {
    FileCall call;
    int error;
    DWORD code;
};

// Whatever step fails, the file stays as it was, nothing is left beside it, and the reason is
// given; a rename that fails after the temporary file was written removes it too.
TEST_F(ProfileTest, AFailedWriteLeavesTheFileAsItWasAndNoTemporaryFile)
{
    // The folder flush is not among these steps: by then the rename has put the new content in
    // place, so the old file could no longer be promised.
    const FailedStep cases[] = {
        {FileCall::kCreate, EROFS, ERROR_WRITE_PROTECT},
        {FileCall::kWrite, ENOSPC, ERROR_DISK_FULL},
        {FileCall::kFileFlush, EIO, ERROR_IO_DEVICE},
        {FileCall::kRename, EACCES, ERROR_ACCESS_DENIED},
    };
    for (const FailedStep& test : cases) {
        folder.Write(kIniName, "[a]\r\nk=1\r\n");
        // A new scope for each case, so the failure set up for one step does not carry over to the
        // next.
        FileCallHookScope hook;
        hook.Fail(test.call, test.error);
        EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "2", IniPath().c_str())) << test.error;
        // Read before the folder is inspected, since later calls could replace the last error.
        EXPECT_EQ(GetLastError(), test.code) << test.error;
        EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=1\r\n") << test.error;
        EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left after errno " << test.error;
    }
}

// Deferred, ten writes of two writers reach the disk in one replacement, made on the file as it is
// then; reads see them before.
TEST_F(ProfileTest, DeferredWritesReachTheFileInOneReplacement)
{
    folder.Write(kIniName, "[Display]\r\nFullScr=false\r\n");
    const std::string path = IniPath();
    // From here on, writes to this path are kept in memory.
    DeferPrivateProfileWrites(path.c_str());
    FileCallHookScope hook;
    for (const char* key : {"Music", "Noise", "Speech", "Movie"}) {
        EXPECT_TRUE(WritePrivateProfileStringA("SOUND", key, "40", path.c_str()));
    }
    for (const char* key : {"FullScr", "FullDepth", "DesiredRefreshRate", "AntiAliasing", "Subtitle", "TransSpeed"}) {
        // Keys that begin with F go to Display and the other four to GAME; with the SOUND keys
        // above that makes ten writes over three sections.
        EXPECT_TRUE(WritePrivateProfileStringA(key[0] == 'F' ? "Display" : "GAME", key, "1", path.c_str()));
    }
    EXPECT_TRUE(hook.calls.empty()) << "nothing is written before the flush";
    // Reads lay the kept writes over the file, so a caller sees its own changes although the disk
    // still has FullScr=false.
    EXPECT_EQ(Get("SOUND", "Speech"), "40");
    EXPECT_EQ(Get("Display", "FullScr"), "1");
    // Changes the file behind the deferral. The flush must merge the kept writes into this newer
    // text and not put back the one present when the deferral began.
    folder.Write(kIniName, "[Display]\r\nFullScr=false\r\n[Other]\r\nkept=yes\r\n");

    // All three names null is the flush request; one rename shows that the ten writes went out
    // together.
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
    EXPECT_EQ(hook.Count(FileCall::kRename), 1);
    EXPECT_EQ(Get("Other", "kept"), "yes") << "what another writer put in the file meanwhile stays";
    EXPECT_EQ(Get("SOUND", "Movie"), "40");
    EXPECT_EQ(Get("GAME", "TransSpeed"), "1");

    // With the deferral over, this write goes to disk by itself and brings the rename count to 2.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "k", "v", path.c_str()));
    EXPECT_EQ(hook.Count(FileCall::kRename), 2) << "the deferral ended with the flush";
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str())) << "nothing deferred";
    EXPECT_EQ(hook.Count(FileCall::kRename), 2);
}

TEST_F(ProfileTest, ADeferredWriteThatFailsSaysWhyAndLeavesTheFile)
{
    folder.Write(kIniName, "[a]\r\nk=1\r\n");
    const std::string path = IniPath();
    DeferPrivateProfileWrites(path.c_str());
    // The kept write reports success because nothing has touched the disk yet; a disk error can
    // surface only at the flush.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "k", "2", path.c_str()));
    FileCallHookScope hook;
    hook.Fail(FileCall::kRename, ENOSPC);
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=1\r\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// The expected line numbers count from 1 and include blank lines and comments.
struct UnreadableCase {
    std::string file;
    std::vector<DWORD> lines;
};

// Named are the lines that no lookup takes: no setting, a setting where no section is, below a
// section header whose name came before (the first section of a name is searched), or after a key
// of the same name in its section.
TEST_F(ProfileTest, LinesThatHoldNoSettingAreNamed)
{
    using namespace std::string_literals;
    const UnreadableCase cases[] = {
        {"; note\r\n\r\n[a]\r\nk=v\r\n  \t\r\n[b]\r\n"s, {}},
        {"k=1\r\n[a]\r\nno value here\r\n=v\r\nk=2\r\n"s, {1, 3, 4}},
        {"[a]\r\nk=v\x01\r\n\x7F\x02\x03junk\x00more\r\n"s, {2, 3}},
        {"\x89PNG\r\n\x1A\n\x00\x00"s, {1, 2, 3}},
        {"[a]\r\nk=1\r\n[b]\x02\r\nk=2\r\n; note\r\n[c]\r\nk=3\r\n"s, {3, 4}},
        {"[Display]\r\nFullScr=false\r\n[GAME]\r\nSubtitle=true\r\n[display]\r\nFullDepth=abc\r\n"s, {6}},
        {"[a]\r\nk=1\r\n K =2\r\nx=3\r\n[b]\r\nk=4\r\n"s, {3}},
        {"[a]\r\n[A]\r\n; note\r\nk=1\r\n[b]\r\nk=2\r\n"s, {4}},
        {""s, {}},
    };
    for (const UnreadableCase& test : cases) {
        folder.Write(kIniName, test.file);
        EXPECT_EQ(UnreadableProfileLines(IniPath().c_str()), test.lines) << test.file;
    }
    // A missing file has no lines to name, so the list is empty and not an error.
    EXPECT_TRUE(UnreadableProfileLines(IniPath("missing.ini").c_str()).empty());
}

// Held, the file is read once: reads come from that copy (with the writes kept), whatever happens
// on the disk, until the flush merges the writes into the file as it is then, or a release drops
// them. Holding it again reads it again and keeps the writes.
TEST_F(ProfileTest, AHeldFileIsReadOnceAndServedFromMemory)
{
    folder.Write(kIniName, "[a]\r\nk=1\r\nstray\r\n");
    const std::string path = IniPath();
    const std::string disk = (folder.Path() / kIniName).string();
    // Set up before the hold, so that the one open the hold needs is counted as well.
    OpenWatch watch;
    EXPECT_EQ(HoldPrivateProfile(path.c_str()), ProfileHold::kRead);
    folder.Write(kIniName, "[a]\r\nk=changed\r\n[b]\r\nx=1\r\n");
    for (int read = 0; read < 10; ++read) {
        EXPECT_EQ(Get("a", "k"), "1");
    }
    EXPECT_EQ(UnreadableProfileLines(path.c_str()), std::vector<DWORD>{3});
    EXPECT_TRUE(WritePrivateProfileStringA("a", "n", "2", path.c_str()));
    EXPECT_EQ(Get("a", "n"), "2");
    // Section b came to the disk after the hold and is absent from the copy.
    EXPECT_EQ(Get("b", "x"), "<none>");
    // One open serves the hold, the ten reads, the listing of lines and the kept write.
    EXPECT_EQ(std::count(watch.Opened().begin(), watch.Opened().end(), disk), 1);
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=changed\r\n[b]\r\nx=1\r\n") << "nothing written yet";

    EXPECT_EQ(HoldPrivateProfile(path.c_str()), ProfileHold::kRead);
    EXPECT_EQ(Get("a", "k"), "changed");
    EXPECT_EQ(Get("a", "n"), "2") << "the kept write stays";
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
    // The kept key lands at the end of section a in the newer file, ahead of the section that was
    // added meanwhile.
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=changed\r\nn=2\r\n[b]\r\nx=1\r\n");

    EXPECT_EQ(HoldPrivateProfile(path.c_str()), ProfileHold::kRead);
    EXPECT_TRUE(WritePrivateProfileStringA("a", "n", "3", path.c_str()));
    ReleasePrivateProfile(path.c_str());
    EXPECT_EQ(Get("a", "n"), "2") << "a released hold writes nothing";
    // The release has already dropped n=3, so this flush succeeds with nothing to write.
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=changed\r\nn=2\r\n[b]\r\nx=1\r\n");
    // A missing file can be held too; the result only reports that there was none, and the hold is
    // released like any other.
    EXPECT_EQ(HoldPrivateProfile(IniPath("missing.ini").c_str()), ProfileHold::kMissing);
    ReleasePrivateProfile(IniPath("missing.ini").c_str());
}

// The field hold is the result expected for a file of that size; the test derives from it whether
// reads and writes should work.
struct SizeCase {
    std::uintmax_t size;
    ProfileHold hold;
};

// A file past the bound, or past 4 GiB whatever its size's low 32 bits, is never read: reads give
// the default and writes fail without touching it; held, it is held empty. One of the bound is read.
TEST_F(ProfileTest, AFileLargerThanAProfileMayBeIsNotRead)
{
    const SizeCase cases[] = {
        {kLargestProfileFile, ProfileHold::kRead},
        {kLargestProfileFile + 1, ProfileHold::kTooLarge},
        {(std::uintmax_t{1} << 32) + 8, ProfileHold::kTooLarge},
    };
    const std::string path = IniPath();
    for (const SizeCase& test : cases) {
        folder.Write(kIniName, "[a]\r\nk=1\r\n");
        // Growing the file adds zero bytes after the settings, so a file within the bound still
        // answers k=1.
        std::filesystem::resize_file(folder.Path() / kIniName, test.size);
        const bool read = test.hold == ProfileHold::kRead;
        EXPECT_EQ(HoldPrivateProfile(path.c_str()), test.hold) << test.size;
        // Asked twice, first while the file is held and then after the release, because the two
        // answers take different routes: the held copy and the disk.
        EXPECT_EQ(Get("a", "k"), read ? "1" : "<none>") << test.size;
        ReleasePrivateProfile(path.c_str());
        EXPECT_EQ(Get("a", "k"), read ? "1" : "<none>") << test.size;
        // At the bound there is no room for another key as the file stands. The write succeeds
        // because the tail of zero bytes is a line no lookup takes and can be left out.
        EXPECT_EQ(WritePrivateProfileStringA("a", "n", "2", path.c_str()), read ? TRUE : FALSE) << test.size;
        if (!read) {
            EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE) << test.size;
            EXPECT_EQ(std::filesystem::file_size(folder.Path() / kIniName), test.size);
        }
    }
}

// Text that fills a file up to the bound, the lines before and after it counted.
std::string FillTo(const std::string& before, const std::string& after, const char fill = 'x')
{
    // Together before and after may not exceed the bound, or the unsigned subtraction would wrap
    // to a huge count.
    return before + std::string(kLargestProfileFile - before.size() - after.size(), fill) + after;
}

// Settings only, after the head's, up to the bound: no line of it can be left out or made shorter.
std::string FileOfSettings(const std::string& head = "")
{
    std::string file = head + "[a]\r\n";
    // Each line takes at most 208 bytes (k, four digits, "=", 200 characters and the line end), so
    // stopping within 250 bytes of the bound leaves at least 43 bytes for the last line.
    for (int key = 0; file.size() < kLargestProfileFile - 250; ++key) {
        file.append("k").append(std::to_string(key)).append("=").append(200, 'v').append("\r\n");
    }
    // Between 36 and 243 characters remain for this value. That is below the 255 a lookup gives,
    // so cutting values to what lookups return would not shorten it.
    return FillTo(file + "last=", "\r\n", 'v');
}

// The lookups are made while the file is held and decide what may be dropped in the last resort.
// The pointer said borrows its text, so the strings it points to must outlive the cases.
struct BoundCase {
    std::string file;  // read at the bound
    std::vector<std::pair<const char*, const char*>> lookedUp;
    const char* section;
    const char* key;
    std::string text;
    std::string written;
    const char* said;  // the end of the stderr line
};

// A held file read at the bound and written with more is written no larger than the bound, so that
// the next start reads it: first without what no lookup takes, then with each value as lookups give
// it, then with only the settings looked up or written. Every value a lookup gave stays.
TEST_F(ProfileTest, AWriteThatWouldPassTheBoundLeavesOutWhatNoLookupTakes)
{
    // The three endings match the three degrees of shortening, from mildest to harshest, and tell
    // which one the write had to go to.
    const std::string lines = "its comments and the lines no lookup reaches are left out\n";
    const std::string values = "its comments, the lines no lookup reaches, the blanks around values and what lies "
                               "past a value's 255 characters are left out\n";
    const std::string asked = "only the settings read or written in this run are kept\n";
    // In the first case the long comment, the second x, the stray line and the second [a] go. The
    // next keeps its byte order mark and bare line feeds but loses the empty section. In the
    // third, q keeps its quotes because the blanks inside would otherwise be trimmed, and p gets
    // an outer pair because a lookup takes one pair off. Looking up "K7" in "A" keeps the key in
    // the file's own spelling, and looking up a missing key adds nothing.
    const BoundCase cases[] = {
        {FillTo("[a]\r\nk=1\r\n; ", "\r\n[b]\r\nx=2\r\nx=3\r\nstray\r\n[a]\r\nk=4\r\n"), {{"a", "k"}}, "a", "n",
         "2", "[a]\r\nk=1\r\nn=2\r\n[b]\r\nx=2\r\n", lines.c_str()},
        {FillTo("\xEF\xBB\xBF; head\n[empty]\n; only a note\n[a]\nk=1\n", "\n"), {}, "b", "n", "2",
         "\xEF\xBB\xBF[a]\nk=1\n[b]\nn=2\n", lines.c_str()},
        {FillTo("[a]\r\nk=   spaced   \r\nq= \"  quoted \" \r\np='\"pair\"'\r\nlong=", "\r\n", 'v'),
         {{"a", "k"}, {"a", "q"}, {"a", "p"}, {"a", "long"}}, "b", "n", "2",
         "[a]\r\nk=spaced\r\nq=\"  quoted \"\r\np=\"\"pair\"\"\r\nlong=" + std::string(255, 'v') + "\r\n[b]\r\nn=2\r\n",
         values.c_str()},
        {FileOfSettings(), {{"A", "K7"}, {"a", "missing"}}, "b", "n", "2",
         "[a]\r\nk7=" + std::string(200, 'v') + "\r\n[b]\r\nn=2\r\n", asked.c_str()},
        {FileOfSettings("[Display]\r\nFullScr=false\r\n"), {{"Display", "FullScr"}}, "SOUND", "Music", "40",
         "[Display]\r\nFullScr=false\r\n[SOUND]\r\nMusic=40\r\n", asked.c_str()},
    };
    const std::string path = IniPath();
    for (const BoundCase& test : cases) {
        folder.Write(kIniName, test.file);
        // Guards the test's own setup: a file below the bound might take the new key without any
        // shortening and prove nothing.
        ASSERT_EQ(test.file.size(), kLargestProfileFile);
        ASSERT_EQ(HoldPrivateProfile(path.c_str()), ProfileHold::kRead);
        std::vector<std::string> gave;
        for (const auto& [section, key] : test.lookedUp) {
            // Remembers each answer given before the write, including the default for a missing
            // key, to compare it with the answer afterwards.
            gave.push_back(Get(section, key));
        }
        EXPECT_TRUE(WritePrivateProfileStringA(test.section, test.key, test.text.c_str(), path.c_str()));
        // Only the flush is captured, since the message belongs to writing the file and not to
        // keeping the write in memory.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(folder.Read(kIniName), test.written) << test.written;
        EXPECT_EQ(err, "caldrevin: written whole, \"" + (folder.Path() / kIniName).string() +
                           "\" would hold more than the 1048576 bytes it may hold and would not be read again: " +
                           test.said);
        for (std::size_t index = 0; index < gave.size(); ++index) {
            // The flush ended the hold, so these lookups read the shortened file from disk and
            // must still give the earlier answers.
            EXPECT_EQ(Get(test.lookedUp[index].first, test.lookedUp[index].second), gave[index]);
        }
        EXPECT_EQ(Get(test.section, test.key), test.text);
    }
}

// A write of a file that is not held knows no lookups: it leaves out what no lookup takes, and
// fails (the file as it was) where only leaving out settings would do. Nor is a held file written
// past the bound by settings written into it.
TEST_F(ProfileTest, AWriteThatCannotStayWithinTheBoundFailsAndLeavesTheFile)
{
    const std::string path = IniPath();
    // Nearly the whole file is one comment, so leaving that out makes ample room for the new key,
    // even without a hold.
    folder.Write(kIniName, FillTo("[a]\r\nk=1\r\n;", "\r\n"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(WritePrivateProfileStringA("a", "n", "2", path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the lines no lookup reaches are left out"), std::string::npos);
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=1\r\nn=2\r\n");

    const std::string full = FileOfSettings();
    folder.Write(kIniName, full);
    // This file consists of live settings alone, and without a hold there is no record of which
    // were asked for. None may be dropped, so the write is refused.
    EXPECT_FALSE(WritePrivateProfileStringA("b", "n", "2", path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(folder.Read(kIniName), full);

    folder.Write(kIniName, "[a]\r\nk=1\r\n");
    ASSERT_EQ(HoldPrivateProfile(path.c_str()), ProfileHold::kRead);
    // 110 keys with names of more than 10000 characters come to over 1100000 bytes, past the bound
    // of 1048576. Each was written in this run, so even the harshest shortening has to keep them
    // all.
    for (int key = 0; key < 110; ++key) {
        const std::string longName = std::to_string(key) + std::string(10000, 'k');
        EXPECT_TRUE(WritePrivateProfileStringA("a", longName.c_str(), "v", path.c_str()));
    }
    // The single writes succeeded because they were only kept in memory; the size is found out
    // here, and the file on disk stays as it was.
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(folder.Read(kIniName), "[a]\r\nk=1\r\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
