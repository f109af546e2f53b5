// Where saves and screenshots go: below the user's data folder, never outside it.

#include "compat/win32/Win32UserFolders.h"
#include "game/SaveFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// SetUp runs before each test, so a test that sets other folders, as the last one does, doesn't
// change what the next one starts from.
class SavePathsTest : public testing::Test {
protected:
    void SetUp() override { SetUserFoldersForTesting("/home/ann/.config/caldrevin", "/home/ann/.local/share/caldrevin"); }
    void TearDown() override { SetUserFoldersForTesting(nullptr, nullptr); }
};

// The second folder from SetUp with backslashes for its slashes, the form in which finished paths
// come back.
constexpr const char* kData = "\\home\\ann\\.local\\share\\caldrevin";

TEST_F(SavePathsTest, NamesAreJoinedBelowTheDataFolderOrRefused)
{
    struct Case {
        const char* name;
        const char* expected;  // after the data folder; null: refused
    };
    // Going up is allowed while the name stays below the data folder, and the dots are kept as
    // written: Save\..\shot.bmp goes one down and one up, while Save\..\..\shot.bmp ends one above
    // and is refused.
    const std::vector<Case> cases = {
        {"shot0007.bmp", "\\shot0007.bmp"},
        {"Save", "\\Save"},
        {"Save\\..\\shot.bmp", "\\Save\\..\\shot.bmp"},
        {"..\\shot.bmp", nullptr},
        {"Save\\..\\..\\shot.bmp", nullptr},
        {"\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"c:\\shot.bmp", nullptr},
        {"", nullptr},
    };
    for (const Case& test : cases) {
        // Filled beforehand, so an empty text after a refusal shows that the call emptied the
        // field itself.
        char path[kPathFieldSize] = "untouched";
        const bool joined = UserDataFilePath(test.name, path);
        EXPECT_EQ(joined, test.expected != nullptr) << test.name;
        EXPECT_EQ(std::string(path), test.expected != nullptr ? std::string(kData) + test.expected : "") << test.name;
    }
}

TEST_F(SavePathsTest, TheSaveFolderHoldsTheCurrentGameAndTheSlotsOfEachLevel)
{
    char path[kPathFieldSize] = {};
    ASSERT_TRUE(SaveFolderPath(path));
    EXPECT_EQ(std::string(path), std::string(kData) + "\\Save");
    ASSERT_TRUE(SaveFilePath("ruma", path));
    EXPECT_EQ(std::string(path), std::string(kData) + "\\Save\\ruma.sav");
    // The level names a folder below Save, and the slot number is padded to two digits: 7 gives
    // 07.
    ASSERT_TRUE(SaveSlotPath("level_00", 7, path));
    EXPECT_EQ(std::string(path), std::string(kData) + "\\Save\\level_00\\ruma_07.sav");

    EXPECT_FALSE(SaveFilePath("..\\ruma", path));
    EXPECT_FALSE(SaveSlotPath("..\\..\\level_00", 1, path));
    EXPECT_FALSE(SaveSlotPath("\\tmp", 1, path));
    EXPECT_FALSE(SaveSlotPath(std::string(300, 'x').c_str(), 1, path)) << "too long for the field";
}

TEST_F(SavePathsTest, WithoutAHomeThereIsNoPlaceForSaves)
{
    SetUserFoldersForTesting("", "");
    char path[kPathFieldSize] = {};
    EXPECT_FALSE(SaveFolderPath(path));
    EXPECT_FALSE(UserDataFilePath("shot0000.bmp", path));
}

}  // namespace
