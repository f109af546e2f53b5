/*
 * Runs the savdump program as a separate process and checks its exit status and both output
 * streams. The fixture starts a game and saves a real slot through it; the tests then hand the
 * program that file, a shortened copy, a file of another kind, a path that does not exist, or no
 * argument.
 */
#include "game/ItemTable.h"
#include "game/SaveFile.h"
#include "tests/game/GameTestWorld.h"
#include "tests/support/ShellQuoted.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

class SaveDumpToolTest : public GameTest {
protected:
    void SetUp() override
    {
        data.WriteStandardAdventure();
        StartGame();
    }

    // The arguments reach a shell as they stand, so file paths must go through Quoted first. Each
    // run overwrites the two capture files, which is why their contents are read into the result
    // at once.
    ToolResult Run(const std::string& arguments) const
    {
        const std::filesystem::path out = ProgramFolder() / "tool.out";
        const std::filesystem::path err = ProgramFolder() / "tool.err";
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/savdump " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256 and has to be unpacked. Anything but a normal exit is reported as -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    // A slot written by the game at node door with the key taken.
    std::filesystem::path SaveSlot()
    {
        char path[kPathFieldSize];
        // EXPECT is used throughout because the ASSERT macros cannot return from a function that
        // has a result.
        EXPECT_TRUE(SaveSlotPath("level_00", 2, path));
        EXPECT_TRUE(game->NewGame());
        game->LoadNode("door", false);
        g_itemTable->AddToInventory(g_itemTable->FindItem("key"));
        // SaveGame refuses while the game menu is closed, so the menu is opened first.
        game->OpenGameMenu();
        game->Frame();
        EXPECT_TRUE(game->SaveGame(path));
        return ProgramFolder() / "Data" / "Save" / "level_00" / "ruma_02.sav";
    }

    std::string Quoted(const std::filesystem::path& file) const { return ShellQuoted(file); }
};

TEST_F(SaveDumpToolTest, PrintsEverySectionOfASavedGame)
{
    const ToolResult dump = Run(Quoted(SaveSlot()));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("header @0: level \"level_00\" scene \"scene_01\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("thumbnail: "), std::string::npos);
    EXPECT_NE(dump.out.find("150 x 75"), std::string::npos);
    // The key is item 5 and lands in slot 1, behind the item already held in slot 0.
    EXPECT_NE(dump.out.find("slot 1: item 5"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"map_enabled\" = 0"), std::string::npos);
    EXPECT_NE(dump.out.find("documents @"), std::string::npos);
    EXPECT_NE(dump.out.find("notebook @"), std::string::npos);
    EXPECT_NE(dump.out.find("phone @"), std::string::npos);
    EXPECT_NE(dump.out.find("current \"door\""), std::string::npos) << dump.out;
    EXPECT_TRUE(dump.err.empty());
}

TEST_F(SaveDumpToolTest, SaysWhereAndWhyAFileDoesNotFit)
{
    const std::string whole = ReadFileBytes(SaveSlot());
    const std::filesystem::path cut = ProgramFolder() / "cut.sav";
    const std::filesystem::path other = ProgramFolder() / "other.sav";
    const std::string cutBytes = whole.substr(0, whole.size() - 5);
    // Names given to Write are relative to the Data folder, so the leading dots place the file in
    // the program folder, where the path above expects it.
    data.Write("../cut.sav", cutBytes);
    data.Write("../other.sav", "KFL10 not a save");
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The cut copy must fail exactly where its bytes run out, whereas the foreign file fails at
    // byte 0 because it does not begin with the expected mark.
    const Case cases[] = {
        {Quoted(cut), "does not fit at byte " + std::to_string(cutBytes.size()) + " (scene section)"},
        {Quoted(other), "does not fit at byte 0 (header section): not a \"SAV1\" file"},
        {Quoted(ProgramFolder() / "missing.sav"), "cannot be read"},
        {"", "usage"},
    };
    for (const Case& entry : cases) {
        const ToolResult dump = Run(entry.arguments);
        EXPECT_EQ(dump.status, 1) << entry.arguments;
        EXPECT_NE(dump.err.find(entry.message), std::string::npos) << dump.err;
        // Even the cut file, whose earlier sections are intact, must leave standard output empty.
        EXPECT_TRUE(dump.out.empty()) << entry.arguments;
    }
}

}  // namespace
