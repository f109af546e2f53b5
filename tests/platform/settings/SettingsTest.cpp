/*
 * Checks how Settings reads its ini file, reports bad values on standard error, takes the language
 * from languages.xml and writes its keys back. Each test has a temporary folder of its own, and
 * the fixture points the module and user folders at it. Most tests write a file, read it into a
 * new Settings and compare one field through a function pointer, often with standard error
 * captured around the read. SettingsFilePath is filled only while a Settings object lives, so code
 * that uses it needs one in scope.
 */
#include "platform/Settings.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32Profile.h"
#include "compat/win32/Win32UserFolders.h"
#include "platform/FileSystem.h"
#include "tests/support/FileCallHook.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kIniName = "Caldrevin.ini";

// One key of a file, the field it sets, and what standard error says of its value.
struct ReportedCase {
    const char* section;
    const char* key;
    const char* value;
    // A plain function pointer, so one table can mix fields from Settings and from its display
    // mode.
    i32 (*field)(const Settings&);
    i32 expected;
    const char* used;  // in the stderr line; null when nothing is said
};

// A program folder of its own holding the settings file and a "Data" folder.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
    {
        SetModuleFolderForTesting(folder.Path().c_str());
        // The first folder is the one for the configuration and the second the one for data, so
        // the ini file lies directly in the temporary folder.
        SetUserFoldersForTesting(folder.Path().c_str(), (folder.Path() / "Data").c_str());
    }

    ~SettingsTest() override
    {
        // This body runs before the members are destroyed, so the global is cleared while the file
        // system it points to still exists.
        g_fileSystem = nullptr;
        SetModuleFolderForTesting(nullptr);
        SetUserFoldersForTesting(nullptr, nullptr);
    }

    void WriteIni(const std::string& text) const { folder.Write(kIniName, text); }
    std::string Ini() const { return folder.Read(kIniName); }

    // Read from the settings file written first.
    std::unique_ptr<Settings> ReadSettings(const std::string& iniText) const
    {
        WriteIni(iniText);
        auto settings = std::make_unique<Settings>();
        // A fatal assertion needs a function returning void, so a failed read is recorded here and
        // the caller still gets the object.
        EXPECT_TRUE(settings->Read());
        return settings;
    }

    // The settings read from a file holding only the case's key: the field holds what is expected,
    // and standard error names the key, the value, the fault and the value used (or says nothing).
    void ExpectReadAs(const ReportedCase& test, const char* const fault) const
    {
        const std::string ini = std::string("[") + test.section + "]\r\n" + test.key + "=" + test.value + "\r\n";
        // The capture must start before the read, because the report is printed while the file is
        // read. Googletest allows one capture of standard error at a time, so the caller must not
        // hold another.
        testing::internal::CaptureStderr();
        const auto settings = ReadSettings(ini);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(test.field(*settings), test.expected) << ini;
        // The whole output is compared in both branches, so a second message about the same key
        // fails the case too.
        if (test.used == nullptr) {
            EXPECT_EQ(err, "") << ini;
        } else {
            EXPECT_EQ(err, std::string("caldrevin: the setting [") + test.section + "] " + test.key + "=" + test.value +
                               " " + fault + "; " + test.used + " is used instead\n")
                << ini;
        }
    }

    // Puts the XML in the data folder, opens a file system on that folder and makes it the global
    // one before LoadLanguage runs. The fixture owns the file system, so it outlives the call; a
    // repeated call replaces the one before.
    bool LoadLanguageFrom(Settings& settings, const std::string& languagesXml)
    {
        folder.Write("Data/languages.xml", languagesXml);
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        return LoadLanguage(settings);
    }

    // Declared before the file system, so it is destroyed after it: the folder is still there when
    // the file system goes.
    TempFolder folder;
    std::unique_ptr<FileSystem> fileSystem;
};

TEST_F(SettingsTest, TheSettingsFileLiesInTheUserConfigFolder)
{
    const std::filesystem::path config = folder.Path() / "config";
    SetUserFoldersForTesting(config.c_str(), (folder.Path() / "data").c_str());
    {
        // Read is not called: constructing the object is enough to set the path, and leaving the
        // block clears it again. The path is expected in its Windows form, with backslashes.
        const Settings settings;
        EXPECT_EQ(std::string(SettingsFilePath()), folder.WindowsPath() + "\\config\\" + kIniName);
    }
    EXPECT_STREQ(SettingsFilePath(), "");
}

TEST_F(SettingsTest, MissingFileGivesEveryDefault)
{
    Settings settings;
    // A missing file is no failure: Read returns true and leaves the defaults.
    ASSERT_TRUE(settings.Read());
    EXPECT_EQ(settings.fullScreen, 1);
    EXPECT_EQ(settings.fullDepth, 32);
    EXPECT_EQ(settings.dynamicShadow, 1);
    EXPECT_EQ(settings.shadowDetail, 512);
    EXPECT_EQ(settings.softShadow, 0);
    EXPECT_EQ(settings.lowQuality, 0);
    EXPECT_FLOAT_EQ(settings.transSpeed, 0.0066f);
    EXPECT_STREQ(settings.language, "hu");
    EXPECT_EQ(settings.subtitle, 0);
    EXPECT_EQ(settings.showNodeName, 0);

    const DisplayMode& display = settings.display;
    // In full screen the display takes its depth from fullDepth, hence 32 here. With FullScr=false
    // it is 0 whatever FullDepth says, as a case in the next test shows.
    EXPECT_EQ(display.bitsPerPixel, 32);
    EXPECT_EQ(display.depthBuffer, 1);
    EXPECT_EQ(display.depthBits, 16);
    EXPECT_EQ(display.stencilBits, 0);
    EXPECT_EQ(display.width, 800);
    EXPECT_EQ(display.height, 600);
    EXPECT_EQ(display.refreshRate, 0);
    EXPECT_EQ(display.multiSampleType, 0);
}

// One whole settings file, the field to look at and the value it must hold after the read. Unlike
// ReportedCase it says nothing of standard error.
struct ValueCase {
    const char* ini;
    i32 (*field)(const Settings&);
    i32 expected;
};

i32 MultiSample(const Settings& s) { return s.display.multiSampleType; }
i32 ShadowDetail(const Settings& s) { return s.shadowDetail; }
i32 FullScreen(const Settings& s) { return s.fullScreen; }
i32 BitsPerPixel(const Settings& s) { return s.display.bitsPerPixel; }
i32 RefreshRate(const Settings& s) { return s.display.refreshRate; }
i32 DepthBits(const Settings& s) { return s.display.depthBits; }
i32 DynamicShadow(const Settings& s) { return s.dynamicShadow; }
i32 LowQuality(const Settings& s) { return s.lowQuality; }
i32 ShowNodeName(const Settings& s) { return s.showNodeName; }
// Scales the speed to a whole number so that it can stand in an i32 table. Adding a half before
// the cast rounds to the nearest: 0.0125 gives 12500, and a float lying just under 0.0033 still
// gives 3300 instead of 3299. This rounding is right for values that are not negative.
i32 TransSpeedMillionths(const Settings& s) { return static_cast<i32>(s.transSpeed * 1000000.0f + 0.5f); }
i32 SoftShadow(const Settings& s) { return s.softShadow; }
i32 FullDepth(const Settings& s) { return s.fullDepth; }

TEST_F(SettingsTest, ValuesAreCheckedAsTheyAreRead)
{
    // A number is read up to the first character that does not fit, so "4x" gives 4 and "0,5"
    // gives 0, which is then raised to the lowest speed, 0.0033. AntiAliasing outside 2 to 16
    // becomes 0, and a ShadowDetail of 300 falls back to 512. A switch is on when its value starts
    // with "true" in any case, so "trueness" is on and "1" is off. Section and key names match in
    // any case.
    const ValueCase cases[] = {
        {"[ENGINE]\r\nAntiAliasing=1\r\n", MultiSample, 0},
        {"[ENGINE]\r\nAntiAliasing=2\r\n", MultiSample, 2},
        {"[ENGINE]\r\nAntiAliasing=16\r\n", MultiSample, 16},
        {"[ENGINE]\r\nAntiAliasing=17\r\n", MultiSample, 0},
        {"[ENGINE]\r\nAntiAliasing=-4\r\n", MultiSample, 0},
        {"[ENGINE]\r\nAntiAliasing=4x\r\n", MultiSample, 4},
        {"[ENGINE]\r\nShadowDetail=300\r\n", ShadowDetail, 512},
        {"[ENGINE]\r\nShadowDetail=64\r\n", ShadowDetail, 64},
        {"[ENGINE]\r\nShadowDetail=256\r\n", ShadowDetail, 256},
        {"[ENGINE]\r\nShadowDetail=none\r\n", ShadowDetail, 512},
        {"[Display]\r\nFullScr=yes\r\n", FullScreen, 0},
        {"[Display]\r\nFullScr=1\r\n", FullScreen, 0},
        {"[Display]\r\nFullScr=FALSE\r\n", FullScreen, 0},
        {"[Display]\r\nFullScr=TRUE\r\n", FullScreen, 1},
        {"[Display]\r\nFullScr=trueness\r\n", FullScreen, 1},
        {"[Display]\r\nFullScr=true ; comment\r\n", FullScreen, 1},
        {"[Display]\r\nFullScr=\r\n", FullScreen, 0},
        {"[Display]\r\nFullDepth=16\r\n", BitsPerPixel, 16},
        {"[Display]\r\nFullScr=false\r\nFullDepth=16\r\n", BitsPerPixel, 0},
        {"[engine]\r\ndesiredrefreshrate=75\r\n", RefreshRate, 75},
        {"[ENGINE]\r\nZBufferDepth=24\r\n", DepthBits, 24},
        {"[ENGINE]\r\nDynamicShadow=false\r\n", DynamicShadow, 0},
        {"[MOVIE]\r\nLowQuality=True\r\n", LowQuality, 1},
        {"[DEBUG]\r\nShowNodeName=true\r\n", ShowNodeName, 1},
        {"[GAME]\r\nTransSpeed=0.0125\r\n", TransSpeedMillionths, 12500},
        {"[GAME]\r\nTransSpeed=0,5\r\n", TransSpeedMillionths, 3300},
        {"[GAME]\r\nTransSpeed=fast\r\n", TransSpeedMillionths, 3300},
    };
    // Each round overwrites the ini file and reads it into a new object, so no case sees values
    // from the one before.
    for (const ValueCase& test : cases) {
        const auto settings = ReadSettings(test.ini);
        EXPECT_EQ(test.field(*settings), test.expected) << test.ini;
    }
}

// Values no screen could set (huge, negative, not a number, infinite) are brought to one the game
// can use, and standard error names the key, the value and the one used.
TEST_F(SettingsTest, NumbersOutsideTheirRangeAreBroughtIntoItAndSaid)
{
    // TransSpeed goes to the nearer end of 0.0033 to 0.0132: 1e30 and inf give the upper end, -0.5
    // and 0 the lower, while nan, which has no nearer end, gives the default 0.0066. The ends
    // themselves pass without a word. The whole numbers do not move to a neighbour but to one
    // fixed value: a ShadowDetail of -256 gives 512 and a FullDepth of 24 gives 32. 4294967296 is
    // 2 to the 32nd, one more than 32 bits can hold.
    const ReportedCase cases[] = {
        {"GAME", "TransSpeed", "1e30", TransSpeedMillionths, 13200, "0.013200"},
        {"GAME", "TransSpeed", "-0.5", TransSpeedMillionths, 3300, "0.003300"},
        {"GAME", "TransSpeed", "nan", TransSpeedMillionths, 6600, "0.006600"},
        {"GAME", "TransSpeed", "inf", TransSpeedMillionths, 13200, "0.013200"},
        {"GAME", "TransSpeed", "-inf", TransSpeedMillionths, 3300, "0.003300"},
        {"GAME", "TransSpeed", "0", TransSpeedMillionths, 3300, "0.003300"},
        {"GAME", "TransSpeed", "0.003300", TransSpeedMillionths, 3300, nullptr},
        {"GAME", "TransSpeed", "0.013200", TransSpeedMillionths, 13200, nullptr},
        {"ENGINE", "ShadowDetail", "99999999999999999999", ShadowDetail, 512, "512"},
        {"ENGINE", "ShadowDetail", "-256", ShadowDetail, 512, "512"},

        {"ENGINE", "ShadowDetail", "128", ShadowDetail, 128, nullptr},
        {"ENGINE", "AntiAliasing", "1e30", MultiSample, 0, "0"},
        {"ENGINE", "AntiAliasing", "4", MultiSample, 4, nullptr},
        {"Display", "FullDepth", "24", BitsPerPixel, 32, "32"},
        {"Display", "FullDepth", "-16", BitsPerPixel, 32, "32"},
        {"ENGINE", "ZBufferDepth", "4294967296", DepthBits, 16, "16"},
        {"ENGINE", "DesiredRefreshRate", "-60", RefreshRate, 0, "0"},
        {"ENGINE", "DesiredRefreshRate", "100000", RefreshRate, 0, "0"},
        {"ENGINE", "DesiredRefreshRate", "144", RefreshRate, 144, nullptr},
    };
    for (const ReportedCase& test : cases) {
        ExpectReadAs(test, "is outside what the game can use");
    }
}


// A value that is no number reads as 0 and a switch that does not start with "true" as false,
// through the same checks as any value; standard error names the key, the value and the one used.
// A switch that reads as on, or "false", is not said.
TEST_F(SettingsTest, AValueNotUnderstoodReadsAsZeroOrFalseAndIsSaid)
{
    // The 0 goes through the range check, so the result need not be the default: TransSpeed=abc
    // gives 0.0033, not 0.0066, and DynamicShadow=off gives 0 although a missing key gives 1. For
    // a whole number "nan" is a word like any other and falls under this fault; for TransSpeed it
    // parses as a float and belongs to the range test above.
    const ReportedCase cases[] = {
        {"Display", "FullScr", "true", FullScreen, 1, nullptr},
        {"Display", "FullScr", "TRUE", FullScreen, 1, nullptr},
        {"Display", "FullScr", "truex", FullScreen, 1, nullptr},
        {"ENGINE", "SoftShadow", "True", SoftShadow, 1, nullptr},
        {"Display", "FullScr", "FALSE", FullScreen, 0, nullptr},
        {"Display", "FullScr", "maybe", FullScreen, 0, "false"},
        {"Display", "FullScr", "yes", FullScreen, 0, "false"},
        {"Display", "FullScr", "", FullScreen, 0, "false"},
        {"ENGINE", "SoftShadow", "1", SoftShadow, 0, "false"},
        {"ENGINE", "DynamicShadow", "off", DynamicShadow, 0, "false"},
        {"ENGINE", "ShadowDetail", "nan", ShadowDetail, 512, "512"},
        {"ENGINE", "ShadowDetail", "inf", ShadowDetail, 512, "512"},
        {"ENGINE", "AntiAliasing", "x4", MultiSample, 0, "0"},
        {"ENGINE", "DesiredRefreshRate", "fast", RefreshRate, 0, "0"},
        {"ENGINE", "ZBufferDepth", "", DepthBits, 16, "16"},
        {"Display", "FullDepth", "deep", BitsPerPixel, 32, "32"},
        {"GAME", "TransSpeed", "abc", TransSpeedMillionths, 3300, "0.003300"},
        {"GAME", "TransSpeed", "", TransSpeedMillionths, 3300, "0.003300"},
    };
    for (const ReportedCase& test : cases) {
        ExpectReadAs(test, "is not understood");
    }
}

// What the report calls skipped is not read, and what is not read is named: a line holding a
// control character is no setting, a section header holding one opens no section, and below a
// section header whose name came before, or after a key of the same name, nothing is read.
TEST_F(SettingsTest, ALineSaidToBeSkippedIsNotRead)
{
    struct SkippedCase {
        const char* ini;
        i32 (*field)(const Settings&);
        i32 expected;
        // The part of the message that names the lines, counted from 1.
        const char* lines;
    };
    const SkippedCase cases[] = {
        {"[GAME]\r\nTransSpeed=0.0100\x01\r\n", TransSpeedMillionths, 6600, "line 2"},
        {"[GAME]\r\nTransSpeed=0.0100\x01\r\nTransSpeed=0.0125\r\n", TransSpeedMillionths, 12500, "line 2"},
        {"[ENGINE]\x1b\r\nShadowDetail=256\r\n", ShadowDetail, 512, "lines 1, 2"},
        {"[ENGINE]\r\nShadowDetail=128\r\n[MOVIE]\x7f\r\nShadowDetail=256\r\n", ShadowDetail, 128, "lines 3, 4"},
        {"[ENGINE]\r\nAntiAliasing=0\r\n[MOVIE]\x7f\r\nShadowDetail=256\r\n", ShadowDetail, 512, "lines 3, 4"},
        {"[Display]\r\nFullScr=false\r\n[GAME]\r\nSubtitle=true\r\n[Display]\r\nFullDepth=abc\r\n", FullDepth, 32,
         "line 6"},
        {"[ENGINE]\r\nShadowDetail=128\r\nshadowdetail=256\r\n", ShadowDetail, 128, "line 3"},
    };
    for (const SkippedCase& test : cases) {
        testing::internal::CaptureStderr();
        const auto settings = ReadSettings(test.ini);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(test.field(*settings), test.expected) << test.ini;
        // The comparison is exact, so a skipped value such as FullDepth=abc must not also be
        // reported as not understood.
        EXPECT_EQ(err, "caldrevin: the settings file \"" + (folder.Path() / kIniName).string() +
                           "\" holds no setting the game can read on " + test.lines + "; they are skipped\n")
            << test.ini;
    }
}

// The file is opened once at the start, whoever reads it then (the sound volumes too), and once at
// the end to write into it what was set, even though it changed on the disk meanwhile.
TEST_F(SettingsTest, TheFileIsReadOnceAndWrittenOnce)
{
    WriteIni("[Display]\r\nFullScr=false\r\n[SOUND]\r\nMusic=20\r\n[Other]\r\nkept=1\r\n");
    const std::string ini = (folder.Path() / kIniName).string();
    Settings settings;
    i32 music = 0;
    {
        OpenWatch watch;
        ASSERT_TRUE(settings.Read());
        for (const char* key : {"Music", "Noise", "Speech", "Movie"}) {
            ReadIniIntInRange("SOUND", key, music, 0, 64, SettingsFilePath());
        }
        // The full list of opened files must be this one path, so the four volume reads after Read
        // opened nothing.
        EXPECT_EQ(watch.Opened(), std::vector<std::string>{ini});
    }
    EXPECT_EQ(settings.fullScreen, 0);
    // Changes the file behind the object's back: FullScr is flipped, the [SOUND] section is gone
    // and kept is now 2.
    WriteIni("[Display]\r\nFullScr=true\r\n[Other]\r\nkept=2\r\n");
    ReadIniIntInRange("SOUND", "Music", music, 0, 64, SettingsFilePath());
    EXPECT_EQ(music, 20) << "read from the copy taken at the start";

    // Held back until Write, which brings it to the file together with its own keys.
    WritePrivateProfileStringA("SOUND", "Music", "30", SettingsFilePath());
    {
        OpenWatch watch;
        FileCallHookScope hook;
        ASSERT_TRUE(settings.Write());
        EXPECT_EQ(hook.Count(FileCall::kRename), 1);
        EXPECT_EQ(std::count(watch.Opened().begin(), watch.Opened().end(), ini), 1);
    }
    // The result mixes three sources: FullScr=false comes from the object, kept=2 from the file as
    // it is now on the disk, and Music=30 from the write held back. The file on the disk had no
    // [SOUND], so that section is added, ahead of those Write adds.
    EXPECT_EQ(Ini(),
        "[Display]\r\nFullScr=false\r\nFullDepth=32\r\n[Other]\r\nkept=2\r\n[SOUND]\r\nMusic=30\r\n"
        "[ENGINE]\r\nDesiredRefreshRate=0\r\nAntiAliasing=0\r\n"
        "[GAME]\r\nSubtitle=false\r\nTransSpeed=0.006600\r\n");
}

// A settings file far larger than any real one is not read: it is kept aside under the first free
// name of the saves' numbering, every key takes its default, and the defaults are written at the
// end. A file of exactly the bound is read.
TEST_F(SettingsTest, ASettingsFileTooLargeIsKeptAsideAndTheDefaultsAreUsed)
{
    // The closing semicolon opens a comment line, so the filler after it is not taken for a
    // setting.
    const std::string head = "[Display]\r\nFullScr=false\r\n;";
    // The 2 leaves room for the last line break. The head is 27 bytes, so 1048547 filler bytes
    // bring the file to exactly 1048576.
    const std::string atTheBound = head + std::string(kLargestProfileFile - head.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(atTheBound.size(), kLargestProfileFile);
    // The default is 1, so a 0 can only come from the file.
    EXPECT_EQ(ReadSettings(atTheBound)->fullScreen, 0) << "a file of the bound is read";

    // Takes the first name of the numbering, so the large file must go to ".2.bad" and leave this
    // one as it is.
    folder.Write(std::string(kIniName) + ".bad", "kept before");
    // One byte more than the bound is enough to be refused.
    const std::string pastTheBound = atTheBound + ";";
    testing::internal::CaptureStderr();
    const auto settings = ReadSettings(pastTheBound);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings->fullScreen, 1);
    const std::string ini = (folder.Path() / kIniName).string();
    EXPECT_EQ(err, "caldrevin: the settings file \"" + ini + "\" holds more than the 1048576 bytes a settings "
                   "file may hold; it is kept as \"" + ini + ".2.bad\" and every setting takes its default\n");
    EXPECT_EQ(folder.Read(std::string(kIniName) + ".2.bad"), pastTheBound);
    EXPECT_EQ(folder.Read(std::string(kIniName) + ".bad"), "kept before");
    // The file was moved, not copied, so nothing lies under its own name until Write makes a new
    // one.
    EXPECT_FALSE(std::filesystem::exists(ini));
    ASSERT_TRUE(settings->Write());
    EXPECT_EQ(Ini(),
        "[Display]\r\nFullScr=True\r\nFullDepth=32\r\n"
        "[ENGINE]\r\nDesiredRefreshRate=0\r\nAntiAliasing=0\r\n"
        "[GAME]\r\nSubtitle=false\r\nTransSpeed=0.006600\r\n");
}

// A file read at the bound, whose keys the game adds to at the end, is still read at the next
// start: what the game does not read is left out of the write, and every value read stays.
TEST_F(SettingsTest, WhatTheGameWritesIsReadAtTheNextStart)
{
    const std::string head = "[Display]\r\nFullScr=false\r\n[SOUND]\r\nMusic=11\r\n;";
    // Again exactly the bound, so the keys that Write adds would push the file past it if the long
    // comment were kept.
    WriteIni(head + std::string(kLargestProfileFile - head.size() - 2, 'x') + "\r\n");
    {
        Settings settings;
        ASSERT_TRUE(settings.Read());
        i32 music = 0;
        ASSERT_TRUE(ReadIniIntInRange("SOUND", "Music", music, 0, 64, SettingsFilePath()));
        // Sets the value just read once more, as a key of another writer that has to survive the
        // write next to the six keys of Settings.
        WritePrivateProfileStringA("SOUND", "Music", std::to_string(music).c_str(), SettingsFilePath());
        // Anything Write says here is caught and dropped; this test is about what the next start
        // says.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(settings.Write());
        testing::internal::GetCapturedStderr();
    }
    EXPECT_LE(std::filesystem::file_size(folder.Path() / kIniName), kLargestProfileFile);
    testing::internal::CaptureStderr();
    // The first object is gone by now, so this one reads the file as a new start would.
    Settings next;
    ASSERT_TRUE(next.Read());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(next.fullScreen, 0);
    i32 music = 0;
    EXPECT_TRUE(ReadIniIntInRange("SOUND", "Music", music, 0, 64, SettingsFilePath()));
    EXPECT_EQ(music, 11);
    // A kept-aside file would mean that the game had refused its own output.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / (std::string(kIniName) + ".bad")));
}

// With every kept-aside name taken, the file too large replaces the oldest kept file, and the next
// start reads the defaults written at the end without a word.
TEST_F(SettingsTest, ASettingsFileTooLargeIsKeptAsideWithEveryNameTaken)
{
    // Fills the names from ".bad" through ".2.bad" to ".99.bad"; the first one carries no number.
    for (int number = 1; number <= 99; ++number) {
        std::string kept = kIniName;
        if (number != 1) {
            kept.append(".").append(std::to_string(number));
        }
        folder.Write(kept + ".bad", "kept");
    }
    // Makes number 2 a day older than the rest. It is not the first name, so the test tells a
    // choice by age from a choice by order.
    std::filesystem::last_write_time(folder.Path() / (std::string(kIniName) + ".2.bad"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    // One byte past the bound. The content does not matter, as only the size is judged.
    const std::string tooLarge(kLargestProfileFile + 1, ';');
    testing::internal::CaptureStderr();
    const auto settings = ReadSettings(tooLarge);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string ini = (folder.Path() / kIniName).string();
    EXPECT_NE(err.find("it is kept as \"" + ini + ".2.bad\" and every setting takes its default"), std::string::npos)
        << err;
    EXPECT_EQ(folder.Read(std::string(kIniName) + ".2.bad"), tooLarge);
    ASSERT_TRUE(settings->Write());

    testing::internal::CaptureStderr();
    // Writes back the text just written and reads it, which must give the default and no message.
    EXPECT_EQ(ReadSettings(Ini())->fullScreen, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Past 4 GiB the size's low 32 bits alone would pass the bound; the file is refused all the same,
// before a byte of it is read. When it cannot be kept aside, the write at the end leaves it too.
TEST_F(SettingsTest, ASettingsFilePastFourGiBIsRefusedAndNeverOverwritten)
{
    WriteIni("[Display]\r\nFullScr=false\r\n");
    // The text written above is 26 bytes long, so the low 32 bits of the new size equal the old
    // size. Code that kept only those bits would see a small file and read FullScr=false from it.
    std::filesystem::resize_file(folder.Path() / kIniName, (std::uintmax_t{1} << 32) + 26);
    FileCallHookScope hook;
    // The scope stays open to the end of the test, so moving the file fails during Write as well
    // as during Read.
    hook.Fail(FileCall::kRename, EACCES);
    testing::internal::CaptureStderr();
    // ReadSettings is not used because it would write the ini file anew and undo the resize.
    const auto settings = std::make_unique<Settings>();
    settings->Read();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings->fullScreen, 1);
    EXPECT_NE(err.find("holds more than the 1048576 bytes a settings file may hold; every setting takes its "
                       "default, and it cannot be kept aside: no permission\n"),
              std::string::npos)
        << err;
    // Write must fail and leave the file at its full size, since its content was neither read nor
    // kept elsewhere. The error code is taken straight after the call, before another call can
    // change it.
    EXPECT_FALSE(settings->Write());
    EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / kIniName), (std::uintmax_t{1} << 32) + 26);
}

// A file of binary junk gives every default, and standard error says that its lines hold no
// setting.
TEST_F(SettingsTest, AFileOfJunkIsSaidAndGivesTheDefaults)
{
    std::string junk;
    for (int byte = 0; byte < 2048; ++byte) {
        // 37 is odd and so shares no factor with 256: the formula passes through every byte value
        // once in 256 steps, eight times in all. The text therefore holds zero bytes, line breaks
        // and control characters.
        junk += static_cast<char>((byte * 37 + 11) % 256);
    }
    testing::internal::CaptureStderr();
    const auto settings = ReadSettings(junk);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings->fullScreen, 1);
    EXPECT_EQ(settings->shadowDetail, 512);
    EXPECT_FLOAT_EQ(settings->transSpeed, 0.0066f);
    const std::string said = "caldrevin: the settings file \"" + (folder.Path() / kIniName).string() +
                             "\" holds no setting the game can read on lines 1, 2, 3 and ";
    // An rfind that may only match at position 0 tests for a prefix. The number of further lines
    // is left open and only the end of the message is checked.
    EXPECT_EQ(err.rfind(said, 0), 0u) << err;
    EXPECT_NE(err.find(" more; they are skipped\n"), std::string::npos) << err;

    testing::internal::CaptureStderr();
    // The counterpart with one bad line: it is named by its number, without the "and more" ending.
    ReadSettings("[Display]\r\nFullScr=false\r\nstray words\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "caldrevin: the settings file \"" + (folder.Path() / kIniName).string() +
                  "\" holds no setting the game can read on line 3; they are skipped\n");
}

TEST_F(SettingsTest, ReadersTellAMissingKeyFromAnEmptyValue)
{
    WriteIni("[S]\r\nempty=\r\nnumber=12.75 m\r\nname=\"a long name\"\r\nmissing=<none>\r\n");
    // No Settings object exists in this test, so SettingsFilePath would be empty and the path is
    // put together by hand.
    const std::string path = folder.WindowsPath() + "\\" + kIniName;
    // Start values that none of the failed reads below may change, so an untouched variable can be
    // told from one set to 0.
    i32 number = -1;
    u8 flag = 9;
    f32 value = -1.0f;
    char text[8] = "keep";

    EXPECT_FALSE(ReadIniInt("S", "absent", number, path.c_str()));
    EXPECT_FALSE(ReadIniBool("S", "absent", flag, path.c_str()));
    EXPECT_FALSE(ReadIniFloat("S", "absent", value, path.c_str()));
    EXPECT_FALSE(ReadIniString("S", "absent", text, sizeof text, path.c_str()));
    EXPECT_FALSE(ReadIniInt("S", "missing", number, path.c_str()));
    EXPECT_EQ(number, -1);
    EXPECT_EQ(flag, 9);
    EXPECT_EQ(value, -1.0f);
    EXPECT_STREQ(text, "keep");

    // An empty value counts as present: the readers return true and store 0.
    EXPECT_TRUE(ReadIniInt("S", "empty", number, path.c_str()));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(ReadIniBool("S", "empty", flag, path.c_str()));
    EXPECT_EQ(flag, 0);
    // The whole-number reader stops at the point and gives 12, the float reader stops at the blank
    // and gives 12.75. That value is exact in binary, so the float is compared without a
    // tolerance.
    EXPECT_TRUE(ReadIniInt("S", "number", number, path.c_str()));
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(ReadIniFloat("S", "number", value, path.c_str()));
    EXPECT_EQ(value, 12.75f);
    EXPECT_TRUE(ReadIniString("S", "name", text, sizeof text, path.c_str()));
    // The quotes are taken off and the text is cut to seven characters, which leaves the eighth
    // byte for the terminator.
    EXPECT_STREQ(text, "a long ");
}

TEST_F(SettingsTest, WriteGivesTheKeysInOrderInANewFile)
{
    Settings settings;
    settings.Read();
    ASSERT_TRUE(settings.Write());
    // These six keys are all that Write adds; values such as ShadowDetail are read but not
    // written. A switch that is on is written "True" and one that is off "false", and the speed
    // gets six decimals.
    EXPECT_EQ(Ini(),
        "[Display]\r\nFullScr=True\r\nFullDepth=32\r\n"
        "[ENGINE]\r\nDesiredRefreshRate=0\r\nAntiAliasing=0\r\n"
        "[GAME]\r\nSubtitle=false\r\nTransSpeed=0.006600\r\n");
}

TEST_F(SettingsTest, FullDepthIsWrittenFromTheModeOnlyInFullScreen)
{
    struct DepthCase {
        const char* ini;
        // Stored in display.bitsPerPixel before the write, in place of the depth the read left
        // there.
        i32 modeDepth;
        const char* written;
    };
    // In a window the depth of the mode is 0 and must not reach the file: 16 stays 16, and a
    // missing key gets the default 32. In full screen the mode's 24 replaces the 32 from the file.
    const DepthCase cases[] = {
        {"[Display]\r\nFullScr=false\r\nFullDepth=16\r\n", 0, "16"},
        {"[Display]\r\nFullScr=false\r\n", 0, "32"},
        {"[Display]\r\nFullScr=true\r\nFullDepth=32\r\n", 24, "24"},
    };
    for (const DepthCase& test : cases) {
        const auto settings = ReadSettings(test.ini);
        settings->display.bitsPerPixel = test.modeDepth;
        settings->Write();
        char value[256];
        // With an empty default, a key that was not written shows up as an empty string and fails
        // the comparison.
        GetPrivateProfileStringA("Display", "FullDepth", "", value, sizeof value, SettingsFilePath());
        EXPECT_STREQ(value, test.written) << test.ini;
    }
}

// The six keys, and what was deferred before (the sound volumes), reach the file in one write; a
// write that fails says why.
TEST_F(SettingsTest, WriteWritesTheFileOnceAndTellsAFailure)
{
    const auto settings = ReadSettings("[Display]\r\nFullScr=false\r\n");
    const std::string path = SettingsFilePath();
    // From here on a write to this path is held back, so the Music value waits for
    // settings->Write.
    DeferPrivateProfileWrites(path.c_str());
    WritePrivateProfileStringA("SOUND", "Music", "20", path.c_str());
    {
        FileCallHookScope hook;
        ASSERT_TRUE(settings->Write());
        // One file created and one renamed: the new content is written to a file of its own, which
        // then takes the name of the old one.
        EXPECT_EQ(hook.Count(FileCall::kCreate), 1);
        EXPECT_EQ(hook.Count(FileCall::kRename), 1);
    }
    EXPECT_EQ(Ini(),
        "[Display]\r\nFullScr=false\r\nFullDepth=32\r\n[SOUND]\r\nMusic=20\r\n"
        "[ENGINE]\r\nDesiredRefreshRate=0\r\nAntiAliasing=0\r\n"
        "[GAME]\r\nSubtitle=false\r\nTransSpeed=0.006600\r\n");

    FileCallHookScope hook;
    // A read-only file system, which must come back to the caller as ERROR_WRITE_PROTECT.
    hook.Fail(FileCall::kCreate, EROFS);
    settings->subtitle = 1;
    EXPECT_FALSE(settings->Write());
    EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
    // The failed write left the old file in place, so the changed subtitle is not in it.
    EXPECT_EQ(Ini().find("Subtitle=True"), std::string::npos);
}

TEST_F(SettingsTest, WriteKeepsWhatOtherWritersPutInTheFile)
{
    const auto settings = ReadSettings(
        "[Display]\r\nFullScr=false\r\n\r\n[ENGINE]\r\nShadowDetail=256\r\nAntiAliasing=4\r\n"
        "[SOUND]\r\nMusic=32\r\nNoise=48\r\nSpeech=48\r\nMovie=48\r\n");
    // The file has no DesiredRefreshRate and no [GAME] section, so these two changes need a new
    // key and a new section.
    settings->display.refreshRate = 85;
    settings->transSpeed = 0.01f;
    settings->Write();
    // Keys already there keep their place, a new key goes to the end of its section and a new
    // section to the end of the file. The blank line, ShadowDetail and the volumes stay as they
    // were.
    EXPECT_EQ(Ini(),
        "[Display]\r\nFullScr=false\r\nFullDepth=32\r\n\r\n"
        "[ENGINE]\r\nShadowDetail=256\r\nAntiAliasing=4\r\nDesiredRefreshRate=85\r\n"
        "[SOUND]\r\nMusic=32\r\nNoise=48\r\nSpeech=48\r\nMovie=48\r\n"
        "[GAME]\r\nSubtitle=false\r\nTransSpeed=0.010000\r\n");
}

TEST_F(SettingsTest, AnotherLanguageForcesSubtitlesWrittenBackAsTrue)
{
    const auto settings = ReadSettings("");
    // Both elements have a suffix and the last one wins, so the language becomes "en". Subtitles
    // go on although the empty file left them off, and this value is what Write puts in the file.
    ASSERT_TRUE(LoadLanguageFrom(*settings,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- languages -->\n"
        "<languages><language suffix=\"hu\"/><language suffix=\"en\"/></languages>"));
    EXPECT_STREQ(settings->language, "en");
    EXPECT_EQ(settings->subtitle, 1);
    settings->Write();
    char value[256];
    GetPrivateProfileStringA("GAME", "Subtitle", "", value, sizeof value, SettingsFilePath());
    EXPECT_STREQ(value, "True");
}

// A "Subtitle" value not understood is said with the value used, which the language settles.
TEST_F(SettingsTest, ASubtitleNotUnderstoodIsSaidWithTheValueTheLanguageLeaves)
{
    struct SubtitleCase {
        const char* value;
        const char* suffix;
        u8 subtitle;
        const char* used;  // null when nothing is said
    };
    // For an unknown value the message names the final state: "maybe" with "en" is reported as
    // "True", because the language turns subtitles on. "false" with "en" ends as 1 too, but the
    // value itself was understood, so nothing is said. "true" with "hu" shows that Hungarian does
    // not turn subtitles off.
    const SubtitleCase cases[] = {
        {"", "hu", 0, "false"},
        {"", "en", 1, "True"},
        {"maybe", "en", 1, "True"},
        {"false", "en", 1, nullptr},
        {"true", "hu", 1, nullptr},
    };
    for (const SubtitleCase& test : cases) {
        const std::string ini = std::string("[GAME]\r\nSubtitle=") + test.value + "\r\n";
        testing::internal::CaptureStderr();
        const auto settings = ReadSettings(ini);
        // Read must stay silent here, as it cannot yet know which value will be used.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once the language is known: " << ini;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(LoadLanguageFrom(*settings, std::string("<l><language suffix=\"") + test.suffix + "\"/></l>"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings->subtitle, test.subtitle) << ini << test.suffix;
        EXPECT_EQ(err, test.used == nullptr ? std::string()
                                            : std::string("caldrevin: the setting [GAME] Subtitle=") + test.value +
                                                  " is not understood; " + test.used + " is used instead\n")
            << ini << test.suffix;
    }
}

struct LanguageCase {
    const char* xml;
    bool loaded;
    const char* language;
    u8 subtitle;
};

TEST_F(SettingsTest, LanguageComesFromTheLastLanguageElementWithASuffix)
{
    // The suffix is stored as written, but "HU" still counts as Hungarian and leaves subtitles
    // off. An element without a suffix does not undo an earlier one, and element names must match
    // in case, so "Language" is passed over and "hu" stays. "none" has no special meaning here.
    // XML with an unclosed element makes the load fail and leaves the default language.
    const LanguageCase cases[] = {
        {"<languages><language suffix=\"hu\"/></languages>", true, "hu", 0},
        {"<languages><language suffix=\"HU\"/></languages>", true, "HU", 0},
        {"<languages><language suffix=\"de\"/><language/></languages>", true, "de", 1},
        {"<languages><Language suffix=\"de\"/><lang suffix=\"en\"/></languages>", true, "hu", 0},
        {"<languages><language suffix=\"none\"/></languages>", true, "none", 1},
        {"<languages><language suffix=\"de\"></languages>", false, "hu", 0},
    };
    for (const LanguageCase& test : cases) {
        // This test writes no ini file, so each case starts from the defaults, "hu" and no
        // subtitles.
        Settings settings;
        settings.Read();
        EXPECT_EQ(LoadLanguageFrom(settings, test.xml), test.loaded) << test.xml;
        EXPECT_STREQ(settings.language, test.language) << test.xml;
        EXPECT_EQ(settings.subtitle, test.subtitle) << test.xml;
    }
}

TEST_F(SettingsTest, LongSuffixIsCutToTheField)
{
    Settings settings;
    settings.Read();
    ASSERT_TRUE(LoadLanguageFrom(settings, "<l><language suffix=\"" + std::string(150, 'x') + "\"/></l>"));
    // 99 of the 150 characters are kept, followed by the terminator.
    EXPECT_EQ(std::string(settings.language), std::string(99, 'x'));
}

TEST_F(SettingsTest, MissingLanguagesFileKeepsHungarian)
{
    Settings settings;
    settings.Read();
    // Moves the field off its default, so the "hu" expected below must have been set by
    // LoadLanguage itself.
    std::strcpy(settings.language, "en");
    // LoadLanguageFrom would write languages.xml, so the file system is set up here by hand
    // without one.
    fileSystem.reset(CreateFileSystem("Data"));
    g_fileSystem = fileSystem.get();
    EXPECT_FALSE(LoadLanguage(settings));
    EXPECT_STREQ(settings.language, "hu");
    EXPECT_EQ(settings.subtitle, 0);
}

}  // namespace
