/*
 * Takes the "local_doc" screen from a document file on disk to the pages, overlay language and
 * sounds that result. The fixture writes a three-page document whose properties vary by test,
 * opens it by path, and then clicks by control id. Outcomes are read from the handler, from the
 * visibility of the page buttons, and from the shared world's records of game calls and played
 * sounds. Those records keep growing until cleared, so a test that shows several documents and
 * expects silence has to clear them between shows.
 */
#include "screens/LocalDocHandler.h"
#include "tests/screens/ReadingScreensWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace reading_test;

// Has to name the file that Show() writes with forward slashes; if the two paths part, the screen
// opens something other than the document under test.
constexpr const char* kDocPath = "level_00\\Globals\\letter.xml";

// Three pages: each holds the button of the next (the last one of the first).
std::string DocumentFile(const std::string& properties)
{
    // Ids are 90 plus the page number, and a group is the page its button appears on: page 1 shows
    // 92, page 2 shows 93, page 3 shows 91. The exit button has no group, as it belongs to no
    // single page.
    return "<screen>" + properties +
           "<button id=\"page_2\" pos=\"0,0\" size=\"9,9\" group=\"1\"/>"
           "<button id=\"page_3\" pos=\"0,0\" size=\"9,9\" group=\"2\"/>"
           "<button id=\"page_1\" pos=\"0,0\" size=\"9,9\" group=\"3\"/>"
           "<button id=\"exit\" pos=\"0,0\" size=\"9,9\"/></screen>";
}

class DocumentScreenTest : public ::testing::Test, protected ReadingWorld {
protected:
    DocumentScreenTest() { CopyFixture("game/tone.mp3", "System/Screens/Sounds/def_turn.mp3"); }

    void Show(const std::string& properties)
    {
        // The file is rewritten before the screen opens it, since the same path serves every
        // document of a test.
        data.Write("level_00/Globals/letter.xml", DocumentFile(properties));
        screens->OpenWithFile("local_doc", kDocPath);
    }
    LocalDocHandler& Doc() const { return As<LocalDocHandler>("local_doc"); }
    const SoundList& Sounds() const { return Doc().Sounds(); }
};

TEST_F(DocumentScreenTest, TurningForwardPlaysThePrevSoundAndBackTheNextSound)
{
    Show("<properties><next snd=\"leaf_next.mp3\"/><prev snd=\"leaf_prev.mp3\"/><close snd=\"fold.mp3\"/></properties>");
    ASSERT_STREQ(CurrentName(), "local_doc");
    EXPECT_TRUE(game.WasCalled("LockScreen(true)"));
    EXPECT_TRUE(Visible("local_doc", 92));
    EXPECT_FALSE(Visible("local_doc", 93));

    // Button 93 is not visible on page 1, yet the click by id still turns from 1 to 3. That counts
    // as forward and plays the prev sound; going from 3 to 1 counts as back and plays the next
    // sound.
    Click("local_doc", 93);
    EXPECT_EQ(Doc().CurrentPage(), 3);
    EXPECT_FALSE(Visible("local_doc", 92));
    EXPECT_TRUE(Visible("local_doc", 91));
    Click("local_doc", 91);
    EXPECT_EQ(Doc().CurrentPage(), 1);
    EXPECT_TRUE(Visible("local_doc", 92));
    EXPECT_EQ(game.played, (Journal{"play leaf_prev.mp3", "play leaf_next.mp3"}));

    Click("local_doc", LocalDocHandler::kExit);
    EXPECT_STREQ(CurrentName(), "none");
    EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
    EXPECT_EQ(game.played.back(), "play fold.mp3");
    EXPECT_EQ(Sounds().At(0), nullptr) << "released when hidden";
}

TEST_F(DocumentScreenTest, WithoutADocumentPrevSoundThePagesTurnWithTheDefaultAndCloseAsDefault)
{
    struct Case {
        const char* name;
        const char* properties;
    };
    // Without a usable prev sound the document's other sounds are dropped too, even a next or
    // close sound that is valid by itself.
    const Case cases[] = {
        {"no properties", ""},
        {"only a next sound", "<properties><next snd=\"leaf_next.mp3\"/><close snd=\"fold.mp3\"/></properties>"},
        {"a prev sound that does not open", "<properties><prev snd=\"gone.mp3\"/><close snd=\"fold.mp3\"/></properties>"},
    };
    game.missingFx = {"gone.mp3"};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        game.ClearCalls();
        // Emptied for each case, so that a sound played by an earlier document cannot fail a later
        // one.
        game.played.clear();
        Show(entry.properties);
        ASSERT_NE(Sounds().At(0), nullptr) << "def_turn.mp3";
        ASSERT_NE(Sounds().At(1), nullptr);
        EXPECT_STREQ(Doc().CloseSound(), "");
        Click("local_doc", 93);
        Click("local_doc", LocalDocHandler::kExit);
        EXPECT_TRUE(game.played.empty()) << "neither the level's sounds nor its close sound";
        EXPECT_FALSE(game.WasCalled("OpenFxSound(fold.mp3)"));
    }
}

TEST_F(DocumentScreenTest, OverlaysGetThePlayersLanguageUnlessTheDocumentIsInItWithoutSubtitles)
{
    struct Case {
        u8 subtitles;
        const char* properties;
        const char* overlay;
    };
    // The language is compared without regard to case, so "EN" matches the player's "en" and needs
    // no overlay. Subtitles switched on force the overlay even then, and a Hungarian document gets
    // it with subtitles off. A document that names no language gets none here.
    const Case cases[] = {
        {0, "<properties><subtitle lang=\"EN\"/></properties>", "none"},
        {1, "<properties><subtitle lang=\"en\"/></properties>", "en"},
        {0, "<properties><subtitle lang=\"hu\"/></properties>", "en"},
        {0, "<properties/>", "none"},
        {0, "", "none"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.properties);
        settings.subtitle = entry.subtitles;
        Show(entry.properties);
        EXPECT_STREQ(Doc().OverlayLanguage(), entry.overlay);
        Click("local_doc", LocalDocHandler::kExit);
    }
}

TEST_F(DocumentScreenTest, ADocumentShownOverAnotherReleasesTheSoundsOfTheFirst)
{
    // Counted as a difference, because the world may hold sounds of its own. Two sounds stay live
    // after the second show rather than four, so the first pair went when the second document came
    // in.
    const i32 before = RecordingSound::Live();
    Show("<properties><next snd=\"a.mp3\"/><prev snd=\"b.mp3\"/></properties>");
    EXPECT_EQ(RecordingSound::Live(), before + 2);
    Show("<properties><next snd=\"c.mp3\"/><prev snd=\"d.mp3\"/></properties>");
    EXPECT_EQ(RecordingSound::Live(), before + 2);
    Click("local_doc", LocalDocHandler::kExit);
    Click("local_doc", LocalDocHandler::kExit);
    EXPECT_EQ(RecordingSound::Live(), before);
}

TEST_F(DocumentScreenTest, ControlNamesGiveTheirNumbers)
{
    Show("");
    struct Case {
        const char* name;
        i32 id;
    };
    // A page name without digits counts as page 0 and gives 90, while a number too large to hold
    // is capped at 1000000. Matching is case-sensitive and covers the whole name, hence -1 for
    // "Page_1" and "books".
    const Case cases[] = {
        {"page_1", 91}, {"page_23", 113}, {"page_x", 90}, {"page_99999999999999", 90 + 1000000},
        {"translator_2", 182}, {"book", 181}, {"back", 40}, {"exit", 40}, {"Page_1", -1}, {"books", -1},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(Doc().IdOf(entry.name), entry.id) << entry.name;
    }
}

TEST_F(DocumentScreenTest, IdsBeyondTheLastPageTurnNothing)
{
    Show("");
    // 181 is the id of "book" and 90 that of a page without a number; neither is a page of this
    // document.
    Click("local_doc", 181);
    Click("local_doc", 90);
    EXPECT_EQ(Doc().CurrentPage(), 1);
    EXPECT_TRUE(Visible("local_doc", 92));
}

}  // namespace
