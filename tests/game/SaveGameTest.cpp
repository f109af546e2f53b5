#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/SaveFile.h"
#include "platform/DataBuffer.h"
#include "platform/ReadStop.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "tests/game/AllocatedBytes.h"
#include "tests/game/GameTestWorld.h"
#include "platform/WholeFile.h"
#include "tests/support/FileCallHook.h"
#include "tests/support/ThreadReads.h"
#include "tools/common/SaveGrowth.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class SaveGameTest : public GameTest {
protected:
    void SetUp() override
    {
        data.WriteStandardAdventure();
        data.Write("level_00/Scene_xx/closeup.xml", AdventureFixture::StandNode());
        std::string messages = "<messages>";
        for (int id = 0; id < 8; ++id) {
            messages += "<message id=\"" + std::to_string(id) + "\" msg=\"notice " + std::to_string(id) + "\"/>";
        }
        data.Write("System/messages.xml", messages + "</messages>");
        StartGame();
        ASSERT_TRUE(SaveSlotPath("level_00", 1, slotPath));
    }

    static std::string NodeName(const Scene* scene)
    {
        return scene != nullptr && scene->CurrentNode() != nullptr ? scene->CurrentNode()->Name() : "";
    }

    std::filesystem::path SlotFile() const { return ProgramFolder() / "Data" / "Save" / "level_00" / "ruma_01.sav"; }

    // A new game at node door with the key taken and map_enabled 4, saved into slot 1 from the
    // game menu (which stays open).
    void SaveAtTheDoor()
    {
        ASSERT_TRUE(game->NewGame());
        game->LoadNode("door", false);
        game->SetVariable("map_enabled", 4);
        g_itemTable->AddToInventory(g_itemTable->FindItem("key"));
        game->OpenGameMenu();
        game->Frame();
        ASSERT_TRUE(game->SaveGame(slotPath));
    }

    // Back in the game: node hall, the key dropped, map_enabled 9; then the game menu again.
    void PlayOn()
    {
        game->ResumeFromGameMenu();
        game->LoadNode("hall", false);
        g_itemTable->RemoveFromInventory(g_itemTable->FindItem("key"));
        game->SetVariable("map_enabled", 9);
        game->OpenGameMenu();
    }

    // Saved from the game menu, played on, then loaded again: the loaded scene, null when the save
    // or the load failed.
    const Scene* SavePlayOnAndLoad()
    {
        game->OpenGameMenu();
        if (!game->SaveGame(slotPath)) {
            ADD_FAILURE() << "the game is not saved";
            return nullptr;
        }
        PlayOn();
        if (!game->LoadGame(slotPath)) {
            ADD_FAILURE() << "the save does not load";
            return nullptr;
        }
        return game->CurrentScene();
    }

    // The current game and slot 1 both saved at node door with the key taken and map_enabled 4;
    // back at the main menu.
    void SaveBothAtTheDoor()
    {
        SaveAtTheDoor();
        game->ReturnToMainMenu();
        ASSERT_TRUE(SaveFileExists("ruma.sav"));
    }

    std::filesystem::path CurrentGameFile() const { return ProgramFolder() / "Data" / "Save" / "ruma.sav"; }

    // The current game resumed, or slot 1 loaded, from the main menu.
    bool Load(const bool resume) { return resume ? game->ResumeGame() : game->LoadGame(slotPath); }

    char slotPath[kPathFieldSize] = {};
};

// A list of items as long as a save passed around may declare, the ids from 1000 up naming none of
// the game's.
constexpr u32 kLongItemList = 100000;
constexpr i32 kFirstUnknownItemId = 1000;

TEST_F(SaveGameTest, ASlotLoadsBackIntoTheSameNodeInventoryAndVariables)
{
    SaveAtTheDoor();
    PlayOn();
    ASSERT_TRUE(game->LoadGame(slotPath));
    EXPECT_EQ(game->ParkedScene(), nullptr);
    EXPECT_EQ(NodeName(game->CurrentScene()), "door");
    EXPECT_EQ(game->GetVariable("map_enabled"), 4);
    EXPECT_EQ(g_itemTable->SlotItemId(0), 7);
    EXPECT_EQ(g_itemTable->SlotItemId(1), 5);
    EXPECT_TRUE(g_itemTable->FindItem("key")->inInventory);
    EXPECT_EQ(game->Thumbnail().Width(), 150) << "the saved thumbnail comes back";
    Frames(2);
}

TEST_F(SaveGameTest, ASubViewComesBackOverItsBackNode)
{
    ASSERT_TRUE(game->NewGame());
    ASSERT_TRUE(game->OpenSubView("closeup"));
    const Scene* const loaded = SavePlayOnAndLoad();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(NodeName(loaded), "closeup");
    EXPECT_EQ(loaded->CurrentNode(), loaded->SubView());
    EXPECT_STREQ(loaded->BackNodeName(), "hall");
    Frames(2);
}

// Dialogue "talk" with one topic, offered while map_enabled is 1; its movies are absent.
void WriteTalk(const AdventureFixture& data)
{
    data.Write("level_00/Dialogue/dialogues.xml", R"(<dialogues><dialogue name="talk" dir="talk" file="talk.xml"/></dialogues>)");
    data.Write("level_00/Dialogue/talk/talk.xml",
               R"(<dialogue><topics loop="loop.kmv" subtitle="talk"><topic id="key" movie="key.kmv" var="map_enabled"/>)"
               R"(</topics></dialogue>)");
}

TEST_F(SaveGameTest, ADialogueComesBackOpenOverItsBackNode)
{
    WriteTalk(data);
    ASSERT_TRUE(game->NewGame());
    game->LoadNode("door", false);
    game->SetVariable("map_enabled", 1);
    ASSERT_TRUE(game->OpenDialogue("talk", nullptr, false));
    game->OpenGameMenu();
    ASSERT_TRUE(game->SaveGame(slotPath));
    PlayOn();
    game->SetVariable("map_enabled", 1);
    ASSERT_TRUE(game->LoadGame(slotPath));
    const Scene* const loaded = game->CurrentScene();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(NodeName(loaded), "dialogue");
    EXPECT_EQ(loaded->CurrentNode(), loaded->SubView());
    EXPECT_STREQ(loaded->BackNodeName(), "door");
    Frames(2);
}

TEST_F(SaveGameTest, ADialogueSavedWithoutItsIdOrWithNoTopicLeftResumesAtItsBackNode)
{
    WriteTalk(data);
    ASSERT_TRUE(game->NewGame());
    game->LoadNode("door", false);
    game->SetVariable("map_enabled", 1);
    ASSERT_TRUE(game->OpenDialogue("talk", nullptr, false));
    game->OpenGameMenu();
    ASSERT_TRUE(game->SaveGame(slotPath));
    const std::string whole = ReadFileBytes(SlotFile());
    const std::size_t tagAt = whole.rfind("DLG1");
    ASSERT_NE(tagAt, std::string::npos);
    char oldPath[kPathFieldSize];
    ASSERT_TRUE(SaveFilePath("old", oldPath));
    data.Write("Save/old.sav", whole.substr(0, tagAt));
    PlayOn();
    ASSERT_TRUE(game->LoadGame(oldPath)) << "a save written before dialogues were kept";
    EXPECT_EQ(NodeName(game->CurrentScene()), "door");
    EXPECT_EQ(game->CurrentScene()->SubView(), nullptr);

    game->OpenGameMenu();
    data.Write("level_00/Dialogue/talk/talk.xml",
               R"(<dialogue><topics loop="loop.kmv"><topic id="key" movie="key.kmv" var="jump_map"/></topics></dialogue>)");
    ASSERT_TRUE(game->LoadGame(slotPath));
    EXPECT_EQ(NodeName(game->CurrentScene()), "door") << "no topic is available any more";
    Frames(2);
}

// A talk saved while its last topic played has ended: on resume its "close" runs before the node
// it was opened from is entered, as at the end of a talk played out; a talk with a topic left
// comes back open and has not ended.
TEST_F(SaveGameTest, ATalkSavedInItsLastTopicEndsOnResumeBeforeItsBackNodeIsEntered)
{
    data.Write("level_00/Dialogue/dialogues.xml",
               R"(<dialogues><dialogue name="talk" dir="talk" file="talk.xml"/></dialogues>)");
    data.Write("level_00/Dialogue/talk/talk.xml",
               R"(<dialogue><topics loop="loop.kmv"><topic id="key" movie="key.kmv" var="map_enabled"/></topics>)"
               R"(<functions><function name="close"><cmd name="set_var" var="viewRules" val="3"/></function>)"
               R"(</functions></dialogue>)");
    // The door's entry tells whether the talk's end came before it.
    data.Write("level_00/scene_01/door.xml",
               AdventureFixture::StandNode(R"(<cmd name="set_var" var="door_entry" val="1"/><if exp="viewRules==3">)"
                                           R"(<cmd name="set_var" var="door_entry" val="2"/></if>)"));
    const struct {
        const char* name;
        i32 topicAtTheSave;
        const char* node;
        i32 viewRules;
        i32 doorEntry;
    } cases[] = {
        {"the last topic playing", 2, "door", 3, 2},
        {"a topic left", 1, "dialogue", 0, 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(game->NewGame());
        game->LoadNode("door", false);
        game->SetVariable("map_enabled", 1);
        ASSERT_TRUE(game->OpenDialogue("talk", nullptr, false));
        game->SetVariable("map_enabled", entry.topicAtTheSave);
        game->OpenGameMenu();
        ASSERT_TRUE(game->SaveGame(slotPath));
        PlayOn();
        game->SetVariable("door_entry", 0);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(game->LoadGame(slotPath));
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("dialogue"), std::string::npos);
        EXPECT_EQ(NodeName(game->CurrentScene()), entry.node);
        EXPECT_EQ(game->GetVariable("viewRules"), entry.viewRules);
        EXPECT_EQ(game->GetVariable("door_entry"), entry.doorEntry);
        Frames(2);
        game->OpenGameMenu();
    }
}

// A talk saved while its last topic played ends on resume as a talk played out ends: it stays the
// scene's sub-view, so that what its "close" leaves for later (a timer, a narration's callback) still
// runs on it, and its "close" finds the scene's functions as its other functions do.
TEST_F(SaveGameTest, TheCloseOfATalkEndedOnResumeKeepsItsNodeAndTheScenesFunctions)
{
    const std::string tone = ReadFileBytes(std::filesystem::path(CALDREVIN_BINARY_DIR) / "fixtures" / "game" / "tone.mp3");
    ASSERT_FALSE(tone.empty()) << "the tone is built with the tests";
    data.Write("level_00/level.xml",
               "<level><scenes><scene name=\"Hall\" path=\"scene_01\"/></scenes><start scene=\"scene_01\"/>"
               "<variables file=\"vars.xml\"/><items file=\"items.xml\"/><narrations file=\"narrations.xml\"/></level>");
    data.Write("level_00/narrations.xml", R"(<narrations><narration name="farewell" file="farewell.mp3"/></narrations>)");
    data.Write("level_00/Narration/farewell.mp3", tone);
    data.Write("level_00/scene_01/scene.xml",
               R"(<scene><nodes><node name="hall" file="hall.xml"/><node name="door" file="door.xml"/></nodes>)"
               R"(<start node="hall"/><functions>)"
               R"(<function name="from_scene">)" + AdventureFixture::SetVariable("viewRules", 3) + "</function>"
               R"(<function name="g_from_scene">)" + AdventureFixture::SetVariable("viewRules", 4) + "</function>"
               "</functions></scene>");
    data.Write("level_00/Dialogue/dialogues.xml",
               R"(<dialogues><dialogue name="talk" dir="talk" file="talk.xml"/></dialogues>)");
    const struct {
        const char* name;
        const char* close;
        i32 viewRules;
    } cases[] = {
        {"a timer", R"(<cmd name="timer" time="0.5" cback="g_later"/>)", 2},
        {"a narration's callback", R"(<cmd name="play_narr" id="farewell" cback="g_later"/>)", 2},
        {"a scene function", R"(<cmd name="call" func="from_scene"/>)", 3},
        {"a timer of a scene function", R"(<cmd name="timer" time="0.5" cback="g_from_scene"/>)", 4},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        data.Write("level_00/Dialogue/talk/talk.xml",
                   R"(<dialogue><topics loop="loop.kmv"><topic id="key" movie="key.kmv" var="map_enabled"/></topics>)"
                   R"(<functions><function name="close">)" + std::string(entry.close) + "</function>"
                   R"(<function name="g_later">)" + AdventureFixture::SetVariable("viewRules", 2) + "</function>"
                   "</functions></dialogue>");
        ASSERT_TRUE(game->NewGame());
        game->LoadNode("door", false);
        game->SetVariable("map_enabled", 1);
        ASSERT_TRUE(game->OpenDialogue("talk", nullptr, false));
        game->SetVariable("map_enabled", 2);
        const Scene* const loaded = SavePlayOnAndLoad();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(NodeName(loaded), "door");
        const SceneNode* const kept = loaded->SubView();
        EXPECT_TRUE(kept != nullptr && std::string(kept->Name()) == "dialogue") << "the ended talk is kept";
        // The tone lasts about a second; the timers half of one.
        for (int frame = 0; frame < 12; ++frame) {
            clock.Advance(0.25);
            game->Frame();
        }
        EXPECT_EQ(game->GetVariable("viewRules"), entry.viewRules);
        game->OpenGameMenu();
    }
}

TEST_F(SaveGameTest, WithoutAParkedSceneNothingIsSaved)
{
    EXPECT_FALSE(game->SaveGame(slotPath));
    ASSERT_TRUE(game->NewGame());
    EXPECT_FALSE(game->SaveGame(slotPath)) << "the game menu is not open";
    EXPECT_FALSE(std::filesystem::exists(SlotFile()));
}

// The bytes go to a temporary file of this process beside the slot, which is flushed before it is
// renamed over the slot; the folder is flushed after the rename.
TEST_F(SaveGameTest, ASaveFlushesItsFileBeforeTheRenameAndItsFolderAfter)
{
    SaveAtTheDoor();
    PlayOn();
    FileCallHookScope hook;
    ASSERT_TRUE(game->SaveGame(slotPath));
    const std::string temporary = SlotFile().string() + "." + std::to_string(::getpid()) + ".tmp";
    const int write = hook.IndexOf(FileCall::kWrite);
    const int flush = hook.IndexOf(FileCall::kFileFlush);
    const int rename = hook.IndexOf(FileCall::kRename);
    const int folderFlush = hook.IndexOf(FileCall::kFolderFlush);
    ASSERT_GE(write, 0);
    ASSERT_GE(flush, 0) << "the file is flushed";
    ASSERT_GE(folderFlush, 0) << "the folder is flushed";
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(write)].diskPath, temporary);
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(flush)].diskPath, temporary);
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(rename)].diskPath, SlotFile().string());
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(folderFlush)].diskPath, SlotFile().parent_path().string());
    EXPECT_LT(write, flush);
    EXPECT_LT(flush, rename);
    EXPECT_LT(rename, folderFlush);
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

struct FailedSaveStep {
    FileCall call;
    int error;
    i32 notice;
    const char* said;
};

// Whichever step fails, the slot keeps its previous file whole and nothing is left beside it; the
// notice and standard error say why. The next save goes through.
TEST_F(SaveGameTest, AFailedSaveKeepsThePreviousFileWholeLeavesNothingAndSaysWhy)
{
    SaveAtTheDoor();
    const std::string before = ReadFileBytes(SlotFile());
    ASSERT_FALSE(before.empty());
    PlayOn();
    const FailedSaveStep cases[] = {
        {FileCall::kCreate, EROFS, 6, "the folder is read-only"},
        {FileCall::kCreate, EACCES, 7, "no permission"},
        {FileCall::kWrite, ENOSPC, 5, "the disk is full"},
        {FileCall::kFileFlush, EDQUOT, 5, "the disk quota is used up"},
        {FileCall::kRename, EIO, 1, "the disk could not be read or written"},
        {FileCall::kRename, EISDIR, 1, "a folder is in the file's place"},
    };
    for (const FailedSaveStep& test : cases) {
        FileCallHookScope hook;
        hook.Fail(test.call, test.error);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(game->SaveGame(slotPath)) << test.said;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFileBytes(SlotFile()), before) << test.said;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SlotFile().parent_path()), {}), 1)
            << "only the slot is there after " << test.said;
        EXPECT_EQ(game->SaveFailureNotice(), test.notice) << test.said;
        EXPECT_EQ(err, "caldrevin: the save \"" + SlotFile().string() + "\" could not be written: " + test.said + "\n");
    }
    ASSERT_TRUE(game->SaveGame(slotPath));
    EXPECT_NE(ReadFileBytes(SlotFile()), before);
}

TEST_F(SaveGameTest, WithoutTheNoticesThatSayWhyAFailedSaveGivesTheGeneralOne)
{
    data.Write("System/messages.xml", "<messages><message id=\"0\"/><message id=\"1\"/></messages>");
    game.reset();
    StartGame();
    SaveAtTheDoor();
    FileCallHookScope hook;
    hook.Fail(FileCall::kWrite, ENOSPC);
    EXPECT_FALSE(game->SaveGame(slotPath));
    EXPECT_EQ(game->SaveFailureNotice(), 1);
}

// A failed save says why that save failed, also where it had nothing to write: a reason left from
// an earlier failure is not told again.
TEST_F(SaveGameTest, EverySaveThatFailsGivesItsOwnReason)
{
    SaveAtTheDoor();
    {
        FileCallHookScope hook;
        hook.Fail(FileCall::kCreate, EROFS);
        EXPECT_FALSE(game->SaveGame(slotPath));
    }
    EXPECT_EQ(game->SaveFailureNotice(), 6);
    game->ResumeFromGameMenu();
    ASSERT_EQ(game->ParkedScene(), nullptr);
    EXPECT_FALSE(game->SaveGame(slotPath)) << "no game is parked under the game menu";
    EXPECT_EQ(game->SaveFailureNotice(), 1);
}

// Whoever runs the game without the right to write in the save folder (root writes anyway, so this
// runs only for other users) is told that there is no permission, not that the folder is read-only.
// Root passes every permission check: as root, the save is made under the effective user
// "nobody", who may enter the test's folders but not write in them.
class UnprivilegedWhileRoot {
public:
    explicit UnprivilegedWhileRoot(const std::filesystem::path& deepest, const std::filesystem::path& top)
    {
        if (::geteuid() != 0) {
            return;
        }
        for (std::filesystem::path folder = deepest; ; folder = folder.parent_path()) {
            std::filesystem::permissions(folder, std::filesystem::perms::others_exec | std::filesystem::perms::others_read,
                                         std::filesystem::perm_options::add);
            if (folder == top || folder == folder.parent_path()) {
                break;
            }
        }
        dropped = ::seteuid(kNobody) == 0;
    }
    UnprivilegedWhileRoot(const UnprivilegedWhileRoot&) = delete;
    UnprivilegedWhileRoot& operator=(const UnprivilegedWhileRoot&) = delete;
    ~UnprivilegedWhileRoot()
    {
        if (dropped) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool Dropped() const { return dropped; }

private:
    static constexpr uid_t kNobody = 65534;
    bool dropped = false;
};

TEST_F(SaveGameTest, ASaveFolderWithoutWritePermissionGivesTheNoPermissionNotice)
{
    SaveAtTheDoor();
    const std::filesystem::path folder = SlotFile().parent_path();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    testing::internal::CaptureStderr();
    bool saved = false;
    {
        const UnprivilegedWhileRoot unprivileged(folder, ProgramFolder());
        if (::geteuid() == 0) {
            testing::internal::GetCapturedStderr();
            std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
            GTEST_SKIP() << "root could not take the effective user nobody";
        }
        saved = game->SaveGame(slotPath);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_FALSE(saved);
    EXPECT_EQ(game->SaveFailureNotice(), 7);
    EXPECT_NE(err.find("could not be written: no permission"), std::string::npos) << err;
}

// A slot file that does not read as a save (the screens show the slot empty) is kept aside, under
// the first free ".bad" name, before the save takes its place; a save that reads is replaced.
TEST_F(SaveGameTest, ASaveOverAFileThatIsNoSaveKeepsItAside)
{
    SaveAtTheDoor();
    EXPECT_STREQ(game->KeptAsideSave(), "") << "a save over a save keeps nothing";
    const std::filesystem::path folder = SlotFile().parent_path();
    struct Case {
        std::string bytes;
        const char* kept;
    };
    const Case cases[] = {
        {"", "ruma_01.sav.bad"},
        {"SAV0 not a save", "ruma_01.sav.2.bad"},
        {std::string("SAV1\x09\x00level_0", 13), "ruma_01.sav.3.bad"},
    };
    for (const Case& test : cases) {
        const std::string& bytes = test.bytes;
        data.Write("Save/level_00/ruma_01.sav", bytes);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(game->SaveGame(slotPath)) << test.kept;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(game->KeptAsideSave(), test.kept);
        EXPECT_EQ(ReadFileBytes(folder / test.kept), bytes) << test.kept;
        EXPECT_EQ(ReadFileBytes(SlotFile()).substr(0, 4), "SAV1") << "the new save is in the slot";
        EXPECT_EQ(err, "caldrevin: \"" + SlotFile().string() + "\" did not read as a save: it is kept as \"" +
                           (folder / test.kept).string() + "\", and the game is saved in its place\n");
    }
    ASSERT_TRUE(game->SaveGame(slotPath));
    EXPECT_STREQ(game->KeptAsideSave(), "") << "the next save over a save keeps nothing";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4);
}

// A folder in the slot's place is said to be one and kept aside with what it holds, as a file that
// is no save is; the save takes its place.
TEST_F(SaveGameTest, ASaveOverAFolderInTheSlotsPlaceKeepsTheFolderAside)
{
    SaveAtTheDoor();
    const std::filesystem::path folder = SlotFile().parent_path();
    std::filesystem::remove(SlotFile());
    data.Write("Save/level_00/ruma_01.sav/inside.txt", "left here");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game->SaveGame(slotPath));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(game->KeptAsideSave(), "ruma_01.sav.bad");
    EXPECT_EQ(ReadFileBytes(folder / "ruma_01.sav.bad" / "inside.txt"), "left here");
    EXPECT_EQ(ReadFileBytes(SlotFile()).substr(0, 4), "SAV1") << "the new save is in the slot";
    EXPECT_EQ(err, "caldrevin: \"" + SlotFile().string() + "\" is a folder, not a save: it is kept as \"" +
                       (folder / "ruma_01.sav.bad").string() + "\", and the game is saved in its place\n");

    // One that cannot be kept aside is said to be a folder; the save fails with the notice that it
    // cannot be saved here.
    std::filesystem::remove(SlotFile());
    data.Write("Save/level_00/ruma_01.sav/inside.txt", "again");
    FileCallHookScope hook;
    hook.Fail(FileCall::kRename, EACCES, ".bad");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game->SaveGame(slotPath));
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("\" is a folder, not a save and could not be kept aside (no permission)"),
              std::string::npos) << refused;
    EXPECT_EQ(ReadFileBytes(SlotFile() / "inside.txt"), "again");
}

// The save fails after the file or the folder in the slot's place was kept aside: it goes back to
// its name, as it was, with what it holds. One that cannot be kept aside is not saved over.
TEST_F(SaveGameTest, AFileThatIsNoSaveOrAFolderStaysWhenTheSaveOverItFails)
{
    SaveAtTheDoor();
    const std::filesystem::path folder = SlotFile().parent_path();
    struct Case {
        FileCall call;
        int error;
        const char* pathPart;
        i32 notice;
    };
    const Case cases[] = {
        {FileCall::kCreate, ENOSPC, ".tmp", 5},
        {FileCall::kWrite, ENOSPC, ".tmp", 5},
        {FileCall::kRename, EACCES, ".bad", 7},
    };
    for (const bool inPlaceIsAFolder : {false, true}) {
        const char* const what = inPlaceIsAFolder ? "a folder" : "a file";
        for (const Case& test : cases) {
            std::filesystem::remove_all(SlotFile());
            data.Write(inPlaceIsAFolder ? "Save/level_00/ruma_01.sav/inside.txt" : "Save/level_00/ruma_01.sav",
                       "not a save");
            FileCallHookScope hook;
            hook.Fail(test.call, test.error, test.pathPart);
            testing::internal::CaptureStderr();
            EXPECT_FALSE(game->SaveGame(slotPath)) << what << ", " << test.pathPart;
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err.find("could not go back"), std::string::npos) << err;
            EXPECT_EQ(std::filesystem::is_directory(SlotFile()), inPlaceIsAFolder) << what << ", " << test.pathPart;
            EXPECT_EQ(ReadFileBytes(inPlaceIsAFolder ? SlotFile() / "inside.txt" : SlotFile()), "not a save")
                << what << ", " << test.pathPart;
            EXPECT_STREQ(game->KeptAsideSave(), "");
            EXPECT_EQ(game->SaveFailureNotice(), test.notice) << what << ", " << test.pathPart;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
                << "nothing is left beside the slot after " << what << ", " << test.pathPart;
        }
    }
}

// Only the folder's flush fails after the rename: the new file is in place, and the save is one.
TEST_F(SaveGameTest, ASaveWhoseFolderCannotBeFlushedIsInPlace)
{
    SaveAtTheDoor();
    const std::string before = ReadFileBytes(SlotFile());
    PlayOn();
    FileCallHookScope hook;
    hook.Fail(FileCall::kFolderFlush, EIO);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(game->SaveGame(slotPath));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(ReadFileBytes(SlotFile()), before);
    EXPECT_NE(err.find("is in place, but its folder could not be flushed"), std::string::npos) << err;
}

TEST_F(SaveGameTest, ACutOrCorruptFileChangesNothing)
{
    SaveAtTheDoor();
    const std::string whole = ReadFileBytes(SlotFile());
    PlayOn();
    Scene* const parked = game->ParkedScene();
    // The item count follows the header: magic, two texts of 11 bytes, the date, the thumbnail.
    const std::size_t thumbnailSizeAt = 4 + 11 + 11 + 10;
    const std::size_t itemCountAt = thumbnailSizeAt + 4 + static_cast<u8>(whole[thumbnailSizeAt]) +
                                    (static_cast<std::size_t>(static_cast<u8>(whole[thumbnailSizeAt + 1])) << 8);
    std::string oversized = whole;
    oversized.replace(itemCountAt, 4, "\xFF\xFF\xFF\x7F");
    char brokenPath[kPathFieldSize];
    ASSERT_TRUE(SaveFilePath("broken", brokenPath));
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        data.Write("Save/broken.sav", length < whole.size() ? whole.substr(0, length) : oversized);
        ASSERT_FALSE(game->LoadGame(brokenPath)) << "cut at " << length;
        ASSERT_EQ(game->ParkedScene(), parked) << "cut at " << length;
    }
    EXPECT_EQ(NodeName(parked), "hall");
    EXPECT_EQ(game->GetVariable("map_enabled"), 9);
    EXPECT_FALSE(g_itemTable->FindItem("key")->inInventory);
    EXPECT_TRUE(game->IsGameMenuOpen());
    EXPECT_FALSE(game->LoadGame("missing.sav"));
}

TEST_F(SaveGameTest, ResumeContinuesTheAutosaveAndIgnoresAnInfoIndexOutsideTheCatalogue)
{
    ASSERT_TRUE(game->NewGame());
    game->LoadNode("door", false);
    game->OpenGameMenu();
    game->ReturnToMainMenu();
    ASSERT_TRUE(SaveFileExists("ruma.sav"));

    std::string info(34, '\0');
    info[18] = 5;
    info[19] = 1;
    data.Write("Save/info.sav", info);
    ASSERT_TRUE(game->ResumeGame());
    EXPECT_EQ(NodeName(game->CurrentScene()), "door") << "the current-game file was loaded";

    game->OpenGameMenu();
    game->ReturnToMainMenu();
    info[18] = 0;
    data.Write("Save/info.sav", info);
    ASSERT_TRUE(game->ResumeGame());
    EXPECT_EQ(NodeName(game->CurrentScene()), "hall") << "the info branch restarts the adventure";
    Frames(2);
}

// A save whose item list runs on past the game's items costs no more read calls than the same
// save without them, and loads as it does: the known items as saved, the file left in its place.
TEST_F(SaveGameTest, ALongListOfUnknownItemsAddsNoReadCallsAndLoadsAsSaved)
{
    SaveBothAtTheDoor();
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "slot");
        const std::filesystem::path file = resume ? CurrentGameFile() : SlotFile();
        const std::string written = ReadFileBytes(file);
        std::vector<u8> longer;
        ASSERT_TRUE(GrowSaveItemList({written.begin(), written.end()}, kLongItemList, kFirstUnknownItemId, longer));
        const std::string grown(longer.begin(), longer.end());
        // The read calls of this thread while the file loads, checked at the door; then the main menu again.
        const auto readCallsOfLoading = [&](const std::string& bytes) {
            data.Write(std::filesystem::relative(file, ProgramFolder() / "Data").string(), bytes);
            const ThreadReads before = ReadsOfThisThread();
            const bool loaded = Load(resume);
            const long long calls = ReadsOfThisThread().calls - before.calls;
            EXPECT_TRUE(loaded);
            EXPECT_EQ(NodeName(game->CurrentScene()), "door");
            EXPECT_EQ(game->GetVariable("map_enabled"), 4);
            EXPECT_TRUE(g_itemTable->FindItem("key")->inInventory);
            EXPECT_EQ(g_itemTable->SlotItemId(0), 7);
            EXPECT_EQ(g_itemTable->SlotItemId(1), 5);
            EXPECT_EQ(ReadFileBytes(file), bytes) << "the save stays as it was";
            EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
            game->OpenGameMenu();
            game->ReturnToMainMenu();
            return calls;
        };
        readCallsOfLoading(written);
        const long long plain = readCallsOfLoading(written);
        ASSERT_GT(plain, 0) << "the thread's read calls are counted";
        EXPECT_LE(readCallsOfLoading(grown), plain + 2) << "a few calls read the file whatever its length";
    }
}

// A save past the bound of a file read whole is named and not read; the current game is kept aside
// as damaged, a slot does not load.
TEST_F(SaveGameTest, ASaveTooLargeToReadWholeIsNamedAndKeptAside)
{
    SaveBothAtTheDoor();
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "slot");
        const std::filesystem::path file = resume ? CurrentGameFile() : SlotFile();
        // A good save with zeros past its end, which the reader would leave unread.
        std::filesystem::resize_file(file, std::uintmax_t{kLargestWholeFile} + 1);
        testing::internal::CaptureStderr();
        const bool answered = Load(resume);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(file.filename().string() + "\" holds 134217729 bytes"), std::string::npos) << err;
        if (resume) {
            EXPECT_TRUE(answered) << "the notice of a damaged save is shown";
            EXPECT_EQ(game->CurrentScene(), nullptr);
            EXPECT_FALSE(std::filesystem::exists(file));
            std::error_code error;
            EXPECT_EQ(std::filesystem::file_size(file.string() + ".bad", error), std::uintmax_t{kLargestWholeFile} + 1)
                << "kept whole";
        } else {
            EXPECT_FALSE(answered);
            EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t{kLargestWholeFile} + 1);
        }
    }
}

// Entries naming nothing of the game, added to one list of a save.
constexpr u32 kGrownEntries = 100000;

struct GrownList {
    const char* name;
    std::function<bool(const std::vector<u8>& save, std::vector<u8>& grown)> grow;
};

const GrownList kGrownLists[] = {
    {"items", [](const std::vector<u8>& save, std::vector<u8>& grown) {
         return GrowSaveItemList(save, kGrownEntries, kFirstUnknownItemId, grown);
     }},
    {"narrations", [](const std::vector<u8>& save, std::vector<u8>& grown) {
         return GrowSaveNarrations(save, kGrownEntries, GrownNames::kNumbered, grown);
     }},
    {"variables", [](const std::vector<u8>& save, std::vector<u8>& grown) {
         return GrowSaveVariables(save, kGrownEntries, GrownNames::kNumbered, grown);
     }},
    {"notebook", [](const std::vector<u8>& save, std::vector<u8>& grown) {
         return GrowSaveNotebook(save, kGrownEntries, GrownNames::kNumbered, grown);
     }},
};

std::string Grown(const std::string& save, const GrownList& list)
{
    std::vector<u8> grown;
    EXPECT_TRUE(list.grow({save.begin(), save.end()}, grown)) << list.name;
    return {grown.begin(), grown.end()};
}

// A save with one list grown loads as it was saved, and what the load takes in memory grows by
// about the file's own bytes, held while it is read: not by what its entries would take one by one.
TEST_F(SaveGameTest, ALongListLoadsAsSavedInAboutTheMemoryOfItsBytes)
{
    data.Write("level_00/narrations.xml", "<narrations><narration name=\"intro\"/></narrations>");
    data.Write("Level_00/notebook.xml", "<note id=\"a\"/>");
    const std::string level = ReadFileBytes(ProgramFolder() / "Data" / "level_00" / "level.xml");
    data.Write("level_00/level.xml", level.substr(0, level.rfind("</level>")) + "<narrations file=\"narrations.xml\"/></level>");
    game.reset();
    StartGame();
    ASSERT_TRUE(game->NewGame());
    game->LoadNode("door", false);
    game->SetVariable("map_enabled", 4);
    game->SetNarrationPlayed("intro", true);
    g_notebook->AddNote("a", 2, false);
    g_itemTable->AddToInventory(g_itemTable->FindItem("key"));
    game->OpenGameMenu();
    game->Frame();
    ASSERT_TRUE(game->SaveGame(slotPath));
    game->ReturnToMainMenu();
    for (const bool resume : {true, false}) {
        const std::filesystem::path file = resume ? CurrentGameFile() : SlotFile();
        const std::string written = ReadFileBytes(file);
        // The bytes the load asked of new, checked at the door; then the main menu again.
        const auto memoryOfLoading = [&](const std::string& bytes) {
            data.Write(std::filesystem::relative(file, ProgramFolder() / "Data").string(), bytes);
            const AllocationCount memory;
            EXPECT_TRUE(Load(resume));
            const u64 taken = memory.Bytes();
            EXPECT_EQ(NodeName(game->CurrentScene()), "door");
            EXPECT_EQ(game->GetVariable("map_enabled"), 4);
            EXPECT_TRUE(g_itemTable->FindItem("key")->inInventory);
            EXPECT_EQ(g_itemTable->SlotItemId(1), 5);
            EXPECT_TRUE(g_narrationTable->Find("intro")->played);
            EXPECT_TRUE(g_notebook->Contains(0));
            EXPECT_EQ(ReadFileBytes(file), bytes) << "the save stays as it was";
            EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
            game->OpenGameMenu();
            game->ReturnToMainMenu();
            return taken;
        };
        memoryOfLoading(written);
        const u64 plain = memoryOfLoading(written);
        for (const GrownList& list : kGrownLists) {
            SCOPED_TRACE(std::string(resume ? "resume, " : "slot, ") + list.name);
            const std::string grown = Grown(written, list);
            const u64 added = grown.size() - written.size();
            EXPECT_LE(memoryOfLoading(grown), plain + added + added / 4);
        }
    }
}

// A load asked to stop, before its first read (the first question) or inside a long list (the
// fourth: one before the read, one per section begun, one after 65536 entries), ends there: the
// game is as it was, the save stays in its place, neither kept aside nor replaced by a new game,
// and the stop is said. Nothing asks again after the yes.
TEST_F(SaveGameTest, ALoadAskedToStopChangesNothingAndLeavesTheSaveInItsPlace)
{
    SaveBothAtTheDoor();
    for (const bool resume : {true, false}) {
        const std::filesystem::path file = resume ? CurrentGameFile() : SlotFile();
        for (const u32 stopAt : {1u, 4u}) {
            SCOPED_TRACE(std::string(resume ? "resume" : "slot") + ", stopped at question " + std::to_string(stopAt));
            Scene* parked = nullptr;
            if (resume) {
                ASSERT_EQ(game->CurrentScene(), nullptr);
            } else {
                ASSERT_TRUE(game->NewGame());
                game->SetVariable("map_enabled", 9);
                game->OpenGameMenu();
                parked = game->ParkedScene();
            }
            const std::string grown = Grown(ReadFileBytes(file), kGrownLists[1]);
            data.Write(std::filesystem::relative(file, ProgramFolder() / "Data").string(), grown);
            u32 questions = 0;
            game->SetLoadStopCheckForTesting([&questions, stopAt] { return ++questions == stopAt; });
            testing::internal::CaptureStderr();
            EXPECT_FALSE(Load(resume));
            const std::string err = testing::internal::GetCapturedStderr();
            game->SetLoadStopCheckForTesting({});
            EXPECT_EQ(questions, stopAt);
            EXPECT_EQ(err, "caldrevin: the load of \"" + file.string() + "\" is stopped: the program is asked to close\n");
            EXPECT_EQ(ReadFileBytes(file), grown);
            EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
            if (resume) {
                EXPECT_EQ(game->CurrentScene(), nullptr) << "no new game";
            } else {
                EXPECT_EQ(game->ParkedScene(), parked);
                EXPECT_TRUE(game->IsGameMenuOpen());
                EXPECT_EQ(game->GetVariable("map_enabled"), 9);
                game->ReturnToMainMenu();
            }
        }
        // Not asked to stop, the grown save loads.
        ASSERT_TRUE(resume ? game->ResumeGame() : game->LoadGame(slotPath));
        EXPECT_EQ(NodeName(game->CurrentScene()), "door");
        game->OpenGameMenu();
        game->ReturnToMainMenu();
    }
}

// The memory for a save's bytes cannot be had: that is said, and the save, which may well be
// good, is left in its place, not called damaged; a try with the memory there loads it.
TEST_F(SaveGameTest, ASaveThatCannotBeHeldInMemoryIsSaidAndLeftInItsPlace)
{
    SaveBothAtTheDoor();
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "slot");
        const std::filesystem::path file = resume ? CurrentGameFile() : SlotFile();
        const std::string bytes = ReadFileBytes(file);
        LimitDataBuffersForTesting(static_cast<u32>(bytes.size()) - 1);
        testing::internal::CaptureStderr();
        const bool answered = Load(resume);
        const std::string err = testing::internal::GetCapturedStderr();
        LimitDataBuffersForTesting(0);
        EXPECT_EQ(err, "caldrevin: the save \"" + file.string() + "\" cannot be read now: the memory for its " +
                           std::to_string(bytes.size()) + " bytes cannot be had; it is left as it is\n");
        EXPECT_EQ(ReadFileBytes(file), bytes);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
        EXPECT_EQ(game->CurrentScene(), nullptr) << "no new game in its place";
        if (resume) {
            EXPECT_TRUE(answered) << "the notice is shown";
            EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_ok");
        } else {
            EXPECT_FALSE(answered);
        }
        ASSERT_TRUE(Load(resume));
        EXPECT_EQ(NodeName(game->CurrentScene()), "door");
        game->OpenGameMenu();
        game->ReturnToMainMenu();
    }
}

// level_00 and level_01.
class TwoLevels final : public IAdventureCatalogue {
public:
    i32 GetLevelCount() const override { return 2; }
    const char* GetLevelName(i32) const override { return "Caldrevin"; }
    const char* GetLevelDir(const i32 index) const override { return index == 0 ? "level_00" : "level_01"; }
    bool GetEndFlag() const override { return false; }
};

// The info file names another adventure, whose start scene is gone: the current game loads as
// the save's own adventure, its lists matched against that adventure's tables, not the other's
// (whose variables stand in other places).
TEST_F(SaveGameTest, AnInfoAdventureThatCannotStartGivesTheSavesOwnWithItsOwnVariables)
{
    data.Write("level_01/level.xml", "<level><scenes><scene name=\"Gone\" path=\"scene_09\"/></scenes>"
                                     "<start scene=\"scene_09\"/><variables file=\"vars.xml\"/></level>");
    data.Write("level_01/vars.xml", "<vars><var name=\"other\" def=\"0\"/><var name=\"map_enabled\" def=\"0\"/></vars>");
    const TwoLevels twoLevels;
    GamePlugins plugins;
    plugins.screenHandlers = &screens;
    game.reset();
    game = std::make_unique<Game>(twoLevels, plugins);
    ASSERT_TRUE(game->Init());
    SaveBothAtTheDoor();
    std::string info(34, '\0');
    info[18] = 1;
    info[19] = 1;
    data.Write("Save/info.sav", info);
    ASSERT_TRUE(game->ResumeGame());
    EXPECT_STREQ(game->GetLevelDir(), "level_00");
    EXPECT_EQ(NodeName(game->CurrentScene()), "door");
    EXPECT_EQ(game->GetVariable("map_enabled"), 4);
    EXPECT_TRUE(g_itemTable->FindItem("key")->inInventory);
    game.reset();
}

}  // namespace
