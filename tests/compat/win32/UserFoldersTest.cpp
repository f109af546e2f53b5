/*
 * Checks how the per-user config and data folders are chosen, made and filled on the first start.
 * UserConfigFolder and UserDataFolder give backslash paths derived from the environment or from
 * test overrides; PrepareUserFolders makes both folders and copies the settings file and the save
 * folder that lie beside the executable. The fixture points the module folder and the XDG
 * variables into a temporary tree, and a test that wants another installation has to set it before
 * the call. Results are read back from disk, from the UserFolderCopies flags and from captured
 * standard error.
 */
#include "compat/win32/Win32UserFolders.h"

#include "compat/win32/Win32Module.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Puts a disk path into the backslash form the folder functions return, so that the two can be
// compared as strings.
std::string WindowsForm(const fs::path& path)
{
    std::string text = path.string();
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

// The folder must exist already, as ofstream makes none. The temporary stream closes at the end of
// the statement, so the file can be read straight after.
void WriteFileBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// Lists folders as well as files, by their path relative to the given folder, so the size of the
// set includes subfolders. Throws if the folder does not exist.
std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// An installation (the executable's folder) and a home folder with the XDG variables pointing
// into it, the real user's folders out of reach.
class UserFoldersTest : public testing::Test {
protected:
    // The members are built before this body runs, so root exists and the variables are set.
    // Clearing the user folders drops any override left by an earlier test.
    UserFoldersTest()
    {
        fs::create_directories(Installation());
        SetModuleFolderForTesting(Installation().c_str());
        SetUserFoldersForTesting(nullptr, nullptr);
    }
    // Runs before root is destroyed, so the rights come back while the tree is still there: an
    // ordinary user cannot delete entries of a folder without write permission.
    ~UserFoldersTest() override
    {
        SetModuleFolderForTesting(nullptr);
        RestoreRights(Installation());
    }

    fs::path Installation() const { return root.Path() / "opt" / "game"; }
    fs::path Config() const { return root.Path() / "config" / "caldrevin"; }
    fs::path Data() const { return root.Path() / "data" / "caldrevin"; }

    // Adds the owner's rights from the top down: a folder has to be readable before the iterator
    // can open it, and an entry gets its rights before increment descends into it. The error_code
    // overloads keep filesystem errors from throwing in the destructor.
    static void RestoreRights(const fs::path& folder)
    {
        std::error_code error;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }

    // Declared first because the two variables below take their values from it; members are
    // destroyed in reverse order, so the variables go before the folder does.
    TempFolder root;
    ScopedVariable configHome {"XDG_CONFIG_HOME", (root.Path() / "config").string()};
    ScopedVariable dataHome {"XDG_DATA_HOME", (root.Path() / "data").string()};
};

TEST_F(UserFoldersTest, TheFoldersFollowTheXdgVariablesWithTheirDefaultsUnderHome)
{
    struct Case {
        const char* name;
        std::optional<std::string> configHome;
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string config;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"both set", "/x/conf", "/y/share", "/home/ann", "\\x\\conf\\caldrevin", "\\y\\share\\caldrevin"},
        {"unset", std::nullopt, std::nullopt, "/home/ann", "\\home\\ann\\.config\\caldrevin",
         "\\home\\ann\\.local\\share\\caldrevin"},
        {"empty", "", "", "/home/ann", "\\home\\ann\\.config\\caldrevin", "\\home\\ann\\.local\\share\\caldrevin"},
        {"relative, ignored", "conf", "share", "/home/ann", "\\home\\ann\\.config\\caldrevin",
         "\\home\\ann\\.local\\share\\caldrevin"},
        {"a trailing slash", "/x/conf/", "/y/share/", "/home/ann", "\\x\\conf\\caldrevin", "\\y\\share\\caldrevin"},
    };
    for (const Case& test : cases) {
        // These take over from the fixture's values for one pass and are destroyed before the next
        // case sets its own.
        const ScopedVariable config("XDG_CONFIG_HOME", test.configHome);
        const ScopedVariable data("XDG_DATA_HOME", test.dataHome);
        const ScopedVariable home("HOME", test.home);
        EXPECT_EQ(UserConfigFolder(), test.config) << test.name;
        EXPECT_EQ(UserDataFolder(), test.data) << test.name;
    }
}

TEST_F(UserFoldersTest, TheTestFoldersStandInForTheUsersUntilCleared)
{
    // An override is the whole folder: no caldrevin is added, as it is to an XDG variable. A
    // trailing slash is dropped, so /t/data/ gives \t\data.
    SetUserFoldersForTesting("/t/conf", "/t/data/");
    EXPECT_EQ(UserConfigFolder(), "\\t\\conf");
    EXPECT_EQ(UserDataFolder(), "\\t\\data");
    SetUserFoldersForTesting(nullptr, nullptr);
    EXPECT_EQ(UserConfigFolder(), WindowsForm(Config()));
    EXPECT_EQ(UserDataFolder(), WindowsForm(Data()));
}

TEST_F(UserFoldersTest, TheFirstStartCopiesWhatLiesBesideTheExecutable)
{
    struct Case {
        const char* name;
        const char* settingsFile;  // below the installation, or null
        const char* saveFolder;    // below the installation, or null
        bool settingsCopied;
        bool savesCopied;
    };
    const std::vector<Case> cases = {
        {"nothing there", nullptr, nullptr, false, false},
        {"settings only", "Caldrevin.ini", nullptr, true, false},
        {"saves only", nullptr, "Data/Save", false, true},
        {"both", "Caldrevin.ini", "Data/Save", true, true},
        {"other spellings", "caldrevin.INI", "DATA/save", true, true},
    };
    for (const Case& test : cases) {
        // A new home and installation for each case: settings or a Save folder left by the case
        // before would count as the user's own and hold back the copy.
        const TempFolder home;
        const ScopedVariable config("XDG_CONFIG_HOME", (home.Path() / "config").string());
        const ScopedVariable data("XDG_DATA_HOME", (home.Path() / "data").string());
        const TempFolder installation;
        SetModuleFolderForTesting(installation.Path().c_str());
        if (test.settingsFile != nullptr) {
            installation.Write(test.settingsFile, "[Display]\r\nFullScr=false\r\n");
        }
        if (test.saveFolder != nullptr) {
            installation.Write(std::string(test.saveFolder) + "/level_00/ruma_01.sav", "slot one");
            installation.Write(std::string(test.saveFolder) + "/ruma.sav", "current game");
        }
        UserFolderCopies copies;
        ASSERT_TRUE(PrepareUserFolders(&copies)) << test.name;
        EXPECT_EQ(copies.settings, test.settingsCopied) << test.name;
        EXPECT_EQ(copies.saves, test.savesCopied) << test.name;
        const fs::path configFolder = home.Path() / "config" / "caldrevin";
        const fs::path dataFolder = home.Path() / "data" / "caldrevin";
        EXPECT_TRUE(fs::is_directory(configFolder)) << test.name;
        EXPECT_TRUE(fs::is_directory(dataFolder)) << test.name;
        // Where nothing is copied, the empty string is expected for a file that should be absent.
        // Caldrevin.ini is looked for even when the source is spelled caldrevin.INI, so the copy
        // must take the standard name.
        EXPECT_EQ(ReadFileBytes(configFolder / "Caldrevin.ini"),
                  test.settingsCopied ? "[Display]\r\nFullScr=false\r\n" : "")
            << test.name;
        EXPECT_EQ(ReadFileBytes(dataFolder / "Save" / "level_00" / "ruma_01.sav"), test.savesCopied ? "slot one" : "")
            << test.name;
        EXPECT_EQ(ReadFileBytes(dataFolder / "Save" / "ruma.sav"), test.savesCopied ? "current game" : "") << test.name;
        EXPECT_FALSE(fs::exists(dataFolder / "Save.copying")) << test.name;
    }
}

TEST_F(UserFoldersTest, TheCopyIsMadeOnceAndNeverOverTheUsersFiles)
{
    const TempFolder installation;
    SetModuleFolderForTesting(installation.Path().c_str());
    installation.Write("Caldrevin.ini", "first");
    installation.Write("Data/Save/ruma.sav", "first");
    ASSERT_TRUE(PrepareUserFolders());
    installation.Write("Caldrevin.ini", "second");
    installation.Write("Data/Save/ruma.sav", "second");
    // Removes the save but keeps the Save folder, whose presence alone must hold back a second
    // copy; otherwise a save the player deleted would come back at the next start.
    fs::remove(Data() / "Save" / "ruma.sav");

    UserFolderCopies copies;
    ASSERT_TRUE(PrepareUserFolders(&copies));
    EXPECT_FALSE(copies.settings);
    EXPECT_FALSE(copies.saves) << "the data folder holds the save folder, emptied by the player";
    EXPECT_EQ(ReadFileBytes(Config() / "Caldrevin.ini"), "first");
    EXPECT_FALSE(fs::exists(Data() / "Save" / "ruma.sav"));
}

TEST_F(UserFoldersTest, AReadOnlyInstallationIsCopiedIntoWritableFilesAndLeftAsItWas)
{
    const fs::path installation = Installation();
    fs::create_directories(installation / "Data" / "Save" / "level_00");
    WriteFileBytes(installation / "Caldrevin.ini", "[GAME]\r\nSubtitle=True\r\n");
    WriteFileBytes(installation / "Data" / "Save" / "level_00" / "ruma_03.sav", "slot three");
    const fs::perms readOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms readOnlyFolder = readOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Rights are taken away last, since an ordinary user could write nothing into the folders
    // afterwards. Execute stays on the folders, without which they could not be entered.
    fs::permissions(installation / "Caldrevin.ini", readOnlyFile);
    fs::permissions(installation / "Data" / "Save" / "level_00" / "ruma_03.sav", readOnlyFile);
    for (const fs::path& folder : {installation / "Data" / "Save" / "level_00", installation / "Data" / "Save",
                                   installation / "Data", installation}) {
        fs::permissions(folder, readOnlyFolder);
    }
    const std::set<std::string> before = FilesBelow(installation);

    UserFolderCopies copies;
    ASSERT_TRUE(PrepareUserFolders(&copies));
    EXPECT_TRUE(copies.settings);
    EXPECT_TRUE(copies.saves);
    EXPECT_EQ(FilesBelow(installation), before) << "nothing is written beside the executable";

    const fs::path slot = Data() / "Save" / "level_00" / "ruma_03.sav";
    EXPECT_EQ(ReadFileBytes(slot), "slot three");
    // Mode bits are read rather than a write tried, so the check also means something for root,
    // whom permissions do not stop. Taking over the source's modes would leave the player with
    // saves that cannot be overwritten.
    EXPECT_NE(fs::status(slot).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_NE(fs::status(Config() / "Caldrevin.ini").permissions() & fs::perms::owner_write, fs::perms::none);
    for (const fs::path& folder : {Data() / "Save", Data() / "Save" / "level_00"}) {
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::owner_all, fs::perms::owner_all) << folder;
    }
}

TEST_F(UserFoldersTest, AnInterruptedCopyIsRedoneWhole)
{
    const TempFolder installation;
    SetModuleFolderForTesting(installation.Path().c_str());
    installation.Write("Data/Save/ruma.sav", "whole");
    installation.Write("Data/Save/info.sav", "info");
    // Sets up the state after a copy cut off midway: the working folder holds one save with half
    // its content and lacks the other, and there is no Save folder yet. The copy must start again
    // rather than carry on, so ruma.sav has to read "whole" and not "half".
    fs::create_directories(Data() / "Save.copying");
    WriteFileBytes(Data() / "Save.copying" / "ruma.sav", "half");

    UserFolderCopies copies;
    ASSERT_TRUE(PrepareUserFolders(&copies));
    EXPECT_TRUE(copies.saves);
    EXPECT_EQ(ReadFileBytes(Data() / "Save" / "ruma.sav"), "whole");
    EXPECT_EQ(ReadFileBytes(Data() / "Save" / "info.sav"), "info");
    EXPECT_FALSE(fs::exists(Data() / "Save.copying"));
}

TEST_F(UserFoldersTest, AFileInPlaceOfAFolderOrNoHomeIsReported)
{
    fs::create_directories(Config().parent_path());
    WriteFileBytes(Config(), "not a folder");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PrepareUserFolders());
    const std::string occupied = testing::internal::GetCapturedStderr();
    // The message names the disk path with forward slashes, not the backslash form
    // UserConfigFolder returns.
    EXPECT_NE(occupied.find("caldrevin: the folder \"" + Config().string() + "\" cannot be made"), std::string::npos)
        << occupied;
    EXPECT_TRUE(fs::is_directory(Data())) << "the other folder is made all the same";
}

// Links are not followed: a save linked to a file elsewhere and a level folder linked to a folder
// elsewhere stay behind, as do FIFOs; each is said.
TEST_F(UserFoldersTest, OnlyRegularFilesAndRealFoldersAreCopied)
{
    const TempFolder installation;
    const TempFolder elsewhere;
    SetModuleFolderForTesting(installation.Path().c_str());
    installation.Write("Data/Save/ruma_01.sav", "slot one");
    installation.Write("Data/Save/level_00/ruma_02.sav", "slot two");
    const fs::path secret = elsewhere.Write("secret.sav", "not the game's");
    elsewhere.Write("system/config", "not the game's");
    fs::create_symlink(secret, installation.Path() / "Data" / "Save" / "ruma.sav");
    fs::create_directory_symlink(elsewhere.Path() / "system", installation.Path() / "Data" / "Save" / "level_01");
    // Opening a FIFO to read normally blocks until it is opened for writing, so the copy has to
    // look at the type first; one that simply opened it would hang here.
    ASSERT_EQ(::mkfifo((installation.Path() / "Data" / "Save" / "info.sav").c_str(), 0600), 0);
    fs::create_symlink(secret, installation.Path() / "Caldrevin.ini");

    testing::internal::CaptureStderr();
    UserFolderCopies copies;
    ASSERT_TRUE(PrepareUserFolders(&copies));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(copies.saves);
    EXPECT_FALSE(copies.settings) << "a settings file that is a link is not copied";
    // The whole set is compared, so level_01 must be missing as a folder too, not just its
    // content.
    EXPECT_EQ(FilesBelow(Data() / "Save"), (std::set<std::string>{"ruma_01.sav", "level_00", "level_00/ruma_02.sav"}));
    EXPECT_FALSE(fs::exists(Config() / "Caldrevin.ini"));
    const fs::path saves = installation.Path() / "Data" / "Save";
    for (const std::string& skipped : {"\"" + (saves / "ruma.sav").string() + "\" is not copied: it is a link",
                                       "\"" + (saves / "level_01").string() + "\" is not copied: it is a link",
                                       "\"" + (saves / "info.sav").string() + "\" is not copied: it is a FIFO",
                                       "\"" + (installation.Path() / "Caldrevin.ini").string() +
                                           "\" is not copied: it is a link"}) {
        EXPECT_NE(said.find(skipped), std::string::npos) << skipped << "\n" << said;
    }
}

// A save folder far larger than any real one is copied only up to the bound, and that is said.
TEST_F(UserFoldersTest, TheCopyStopsAtItsBoundOnFilesAndBytes)
{
    struct Case {
        const char* name;
        int files;
        std::uintmax_t bytesEach;
        std::size_t copied;  // entries below the copied save folder
    };
    // The bounds are 1000 entries and 64 MiB. Folders count: 999 files and the save folder itself
    // make 1000, so 201 of the 1200 files stay behind. The huge file is one byte over and is left
    // out whole. Of three files of 30 MiB, two make 60 MiB and the third would make 90, so two are
    // copied.
    const Case cases[] = {
        {"many small files", 1200, 1, 999},
        {"one huge file", 1, (64u << 20) + 1, 0},
        {"within both bounds", 20, 1000, 20},
        {"the bytes a running total", 3, 30u << 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder home;
        const ScopedVariable config("XDG_CONFIG_HOME", (home.Path() / "config").string());
        const ScopedVariable data("XDG_DATA_HOME", (home.Path() / "data").string());
        const TempFolder installation;
        SetModuleFolderForTesting(installation.Path().c_str());
        for (int index = 0; index < c.files; ++index) {
            const fs::path file = installation.Write("Data/Save/s" + std::to_string(index) + ".sav", "");
            // Sets the size without writing the data, which on file systems with sparse files
            // keeps the large cases quick and small on disk.
            fs::resize_file(file, c.bytesEach);
        }
        testing::internal::CaptureStderr();
        UserFolderCopies copies;
        ASSERT_TRUE(PrepareUserFolders(&copies));
        const std::string said = testing::internal::GetCapturedStderr();
        const fs::path copy = home.Path() / "data" / "caldrevin" / "Save";
        EXPECT_TRUE(copies.saves);
        EXPECT_EQ(FilesBelow(copy).size(), c.copied);
        // A shortfall must come with the message and a full copy without it: 999 of 1200 needs it,
        // 20 of 20 must not have it.
        const bool bounded = c.copied != static_cast<std::size_t>(c.files);
        EXPECT_EQ(said.find("holds more than 1000 files and folders or 67108864 bytes; the rest is not copied") !=
                      std::string::npos,
                  bounded)
            << said;
    }
}

// "d1", "d2", ...: the folder at that level of a nest.
std::string LevelFolder(const int level)
{
    std::string name = "d";
    name += std::to_string(level);
    return name;
}

// Folders nested deeper than the bound are not copied, and the first left out is said; what lies
// above it is.
TEST_F(UserFoldersTest, TheCopyStopsAtItsDepthBound)
{
    const TempFolder installation;
    SetModuleFolderForTesting(installation.Path().c_str());
    fs::path nested = "Data/Save";
    // Forty levels, eight past the bound of 32, with the save at the very bottom, so that just
    // folders come over.
    for (int level = 1; level <= 40; ++level) {
        nested /= LevelFolder(level);
    }
    installation.Write((nested / "ruma.sav").string(), "deep");
    testing::internal::CaptureStderr();
    UserFolderCopies copies;
    ASSERT_TRUE(PrepareUserFolders(&copies));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(copies.saves);
    std::size_t deepest = 0;
    // Depth is the number of path parts, d1/d2 giving 2. This relies on FilesBelow listing
    // folders, as the copy holds no file.
    for (const std::string& below : FilesBelow(Data() / "Save")) {
        const fs::path relative(below);
        deepest = std::max(deepest, static_cast<std::size_t>(std::distance(relative.begin(), relative.end())));
    }
    EXPECT_EQ(deepest, 32u) << "d1 to d32 are copied, nothing below";
    fs::path firstLeftOut = installation.Path() / "Data" / "Save";
    for (int level = 1; level <= 33; ++level) {
        firstLeftOut /= LevelFolder(level);
    }
    // Compared as a whole, so d33 must be named once and d34 to d40 not at all.
    EXPECT_EQ(said, "caldrevin: \"" + firstLeftOut.string() + "\" is not copied: it lies more than 32 folders deep\n");
}

}  // namespace
