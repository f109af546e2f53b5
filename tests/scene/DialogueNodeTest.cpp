/*
 * Drives a dialogue node through whole talks: entering, offering a menu, playing a chosen topic
 * and leaving. Each test writes a dialogue file, opens it with movie players built on fake
 * decoders, then renders frame by frame while advancing the engine clock. Game variables decide
 * which topics are offered and record what has been played or run. Later tests open the dialogue
 * through a scene, or attach a recording screen to count the choice lists that are sent.
 */
#include "compat/win32/Win32Files.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "movie/MoviePlayer.h"
#include "scene/DialogueNode.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/scene/SceneTestWorld.h"
#include "tests/support/HangGuard.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Choices = std::vector<std::string>;

// One topic of a test dialogue. The id also names its movie and its variable, and flags is pasted
// into the element as further attributes. A variable of 1 makes the topic available; 2 means it
// has been played, and it is no longer offered.
struct TopicSpec {
    const char* id;
    i32 variable;
    const char* flags;
};

// Dialogues below level_00\dlg whose movies are fake frames at 25 a second on a fake movie clock:
// the loop movie of 2 s and topic movies of 2 s; "close" and "<id>_end" set variables.
class DialogueNodeTest : public SceneTest {
protected:
    DialogueNodeTest()
    {
        // The last argument is the number of frames: 50 at 25 a second give the 2 s that the fades
        // and the topic's last second are measured against.
        const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 50);
        // Built from a range rather than a C string, so zero bytes in the movie do not cut it
        // short.
        const std::string bytes(movie.begin(), movie.end());
        for (const char* name : {"loop.kmv", "a.kmv", "b.kmv", "c.kmv"}) {
            data.Write(std::string("level_00/dlg/Movie/") + name, bytes);
        }
        // The first label is stored under "A" while the topic's id is "a", so the lookup must
        // ignore case for "About the key" to appear.
        data.Write("level_00/dlg/talk_en.xml",
                   R"(<s><subtitle id="A" text="About the key"/><subtitle id="b" text="About the lamp"/>)"
                   R"(<subtitle id="c" text="Goodbye"/></s>)");
        for (const char* name : {"closed", "a_end", "b_end", "c_end", "a_var", "b_var", "c_var"}) {
            game.DeclareVariable(name, 0);
        }
        CopyBounded(settings.language, "en");
    }

    // Builds the dialogue file from the specs. Declaring the variables here also resets what an
    // earlier pass left behind, so a test can call this again with a fresh state. The end
    // functions of a, b and c are written whether or not the topic is listed.
    void Write(const std::vector<TopicSpec>& specs, const std::string& loop = "loop.kmv")
    {
        std::string topics;
        for (const TopicSpec& spec : specs) {
            game.DeclareVariable(std::string(spec.id) + "_var", spec.variable);
            topics += std::string("<topic id=\"") + spec.id + "\" movie=\"" + spec.id + ".kmv\" var=\"" + spec.id + "_var\" " +
                      spec.flags + "/>";
        }
        std::string functions = R"(<function name="close"><cmd name="set_var" var="closed" val="1"/></function>)";
        for (const char* id : {"a", "b", "c"}) {
            functions += std::string("<function name=\"") + id + "_end\"><cmd name=\"set_var\" var=\"" + id +
                         "_end\" val=\"1\"/></function>";
        }
        data.Write("level_00/dlg/dialogue.xml", "<dialogue><topics loop=\"" + loop + "\" subtitle=\"talk\">" + topics +
                                                    "</topics><functions>" + functions +
                                                    "</functions><ambient id=\"3\"/></dialogue>");
    }

    // Loads the dialogue and enters it; false covers both a node that could not be made and one
    // that refuses to be entered. The factory ignores the sound it is given and gives every player
    // the same fake track, decoder log and movie clock. The old node is destroyed only after the
    // new one has loaded.
    bool Open()
    {
        node.reset(LoadDialogueNode("level_00\\dlg\\dialogue.xml", [this](Sound*, const bool halfHeight) {
            return std::make_unique<MoviePlayer>(&track, halfHeight,
                                                 std::make_unique<movie_test::FakeVideoDecoder>(log), movieClock);
        }));
        return node != nullptr && node->Enter();
    }

    // Renders until the condition holds; false when it never does.
    bool RenderUntil(const std::function<bool()>& condition)
    {
        // The condition is checked before each frame, so one that already holds renders nothing.
        // Each turn moves the engine clock by 0.04 s, one frame at 25 a second, and the short
        // sleep gives the decoding threads real time to run. The guard ends the loop if the
        // condition never comes true.
        for (const HangGuard guard; !guard.Expired();) {
            if (condition()) {
                return true;
            }
            node->Render();
            clock.Advance(0.04);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }

    movie_test::FakeMovieClock movieClock;
    movie_test::FakeSound track;
    movie_test::DecoderLog log;
    // Declared last so that it is destroyed before the track, the log and the clock its players
    // refer to.
    std::unique_ptr<DialogueNode> node;
};

TEST_F(DialogueNodeTest, TheMenuOffersTheAvailableTopicsAndQuitUnlessOneCloses)
{
    struct Case {
        const char* name;
        std::vector<TopicSpec> topics;
        Choices choices;
    };
    const std::vector<Case> cases = {
        {"OneCloses", {{"a", 1, ""}, {"b", 2, ""}, {"c", 1, "close=\"TRUE\""}}, {"About the key", "Goodbye"}},
        {"NoneCloses", {{"a", 1, ""}, {"b", 1, ""}}, {"About the key", "About the lamp", "Quit..."}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Topic b starts at 2 in the first case and so is missing from the list. Topic c closes
        // the talk itself and takes the place of "Quit...", which also shows that the flag's value
        // may be in capitals.
        Write(entry.topics);
        ASSERT_TRUE(Open());
        node->Render();
        EXPECT_EQ(node->Choices(), entry.choices);
        EXPECT_TRUE(node->LoopMovie().IsOpen());
    }
}

TEST_F(DialogueNodeTest, QuitFreezesTheLoopRunsCloseAndWalksBackOnTheNextFrame)
{
    Write({{"a", 1, ""}, {"b", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    game.ClearCalls();
    // Two topics occupy entries 0 and 1, so entry 2 is "Quit...". The close function runs within
    // this call, but the step back waits for the next Render.
    node->OnMenuSelect("dialogue", 2);
    EXPECT_EQ(game.Variable("closed"), 1);
    EXPECT_FALSE(GameWasCalled("GoBack()"));
    node->Render();
    EXPECT_TRUE(GameWasCalled("GoBack()"));
    EXPECT_TRUE(GameWasCalled("HideSubtitle()"));
}

TEST_F(DialogueNodeTest, ANegativeMenuIndexIsRefused)
{
    Write({{"a", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    // The index must be rejected before it picks an entry: neither a topic nor the close function
    // may follow from it.
    node->OnMenuSelect("dialogue", -1);
    node->Render();
    EXPECT_FALSE(node->IsTopicPlaying());
    EXPECT_EQ(game.Variable("closed"), 0);
}

TEST_F(DialogueNodeTest, AChosenTopicPlaysItsMovieUsesItsVariableAndRunsItsEndFunction)
{
    Write({{"a", 1, ""}, {"b", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    node->OnMenuSelect("dialogue", 1);
    node->Render();
    EXPECT_TRUE(node->IsTopicPlaying());
    // The variable moves from 1 to 2 as soon as the topic starts, not when it ends; that is why b
    // is missing from the list that comes back.
    EXPECT_EQ(game.Variable("b_var"), 2);
    ASSERT_TRUE(RenderUntil([&] { return !node->TopicMovie().IsOpen(); }));
    EXPECT_EQ(game.Variable("b_end"), 1);
    EXPECT_EQ(node->Choices(), (Choices{"About the key", "Quit..."})) << "the menu comes back in the topic's last second";
    EXPECT_TRUE(node->LoopMovie().IsOpen());
    // Topic a is still unheard, so the end of b must not end the talk.
    EXPECT_FALSE(GameWasCalled("GoBack()"));
}

TEST_F(DialogueNodeTest, ATopicFadesInOverHalfASecondAndOutOverItsLastHalfSecond)
{
    Write({{"a", 1, ""}, {"b", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    node->OnMenuSelect("dialogue", 0);
    node->Render();
    ASSERT_TRUE(node->TopicMovie().IsOpen());
    // Each frame moves the engine clock and the topic movie by 40 ms.
    std::vector<i32> alphas;
    // The condition doubles as a probe: it is called once before every frame and notes the alpha
    // in the top byte of the sprite's first vertex.
    ASSERT_TRUE(RenderUntil([&] {
        const MoviePlayer* const player = node->TopicMovie().Player();
        if (node->IsTopicPlaying() && player != nullptr) {
            alphas.push_back(static_cast<i32>(player->GetSprite().Vertices()[0].colour >> 24));
        }
        return !node->TopicMovie().IsOpen();
    }));
    const auto firstShown = std::find_if(alphas.begin(), alphas.end(), [](const i32 alpha) { return alpha != 0; });
    // Three shown frames are needed for the comparison below, and the check after it makes sure
    // that a fully transparent frame came before them.
    ASSERT_GE(std::distance(firstShown, alphas.end()), 3);
    ASSERT_NE(firstShown, alphas.begin());
    // At 0.04 s a frame the alpha grows by 255 x 2 x 0.04 = 20.4, and cutting off the fraction
    // gives 0, 20, 40 and 61.
    EXPECT_EQ((std::vector<i32>(firstShown - 1, firstShown + 3)), (std::vector<i32>{0, 20, 40, 61}))
        << "alpha 255 x twice the seconds since the topic started";
    // Searching backwards and taking the base gives the position just after the last opaque frame.
    // If no frame was opaque, this equals the beginning, which the next check rejects.
    const auto lastOpaque = std::find(alphas.rbegin(), alphas.rend(), 255).base();
    ASSERT_NE(lastOpaque, alphas.begin()) << "the topic was shown opaque";
    const std::vector<i32> fadeOut(lastOpaque, alphas.end());
    // The fade out shows once the loop movie has started, which its decoding thread decides: the
    // frames from then on fall by the same steps.
    for (std::size_t k = 1; k < fadeOut.size(); ++k) {
        // The exact step is 20.4, so cut values differ by 20 or 21; the bounds allow one more on
        // either side.
        EXPECT_GE(fadeOut[k - 1] - fadeOut[k], 19) << "alpha 255 x twice the seconds left, frame " << k;
        EXPECT_LE(fadeOut[k - 1] - fadeOut[k], 22) << "alpha 255 x twice the seconds left, frame " << k;
    }
}

// A movie shows each picture it decodes in the same frame; a frame in which neither movie decodes
// leaves the talk's black alone on the screen. The loop started again in the topic's last second
// waits for its sound to play, which a busy machine or a slow device reports late: here not
// before the topic has ended.
TEST_F(DialogueNodeTest, EveryFrameFromTheLoopsStartThroughATopicAndBackShowsAPicture)
{
    Write({{"a", 1, ""}, {"b", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    ASSERT_FALSE(log.Decoded().empty()) << "the loop's first picture is shown in the frame that starts it";
    node->OnMenuSelect("dialogue", 0);
    i32 blankFrames = 0;
    bool topicSeen = false;
    // Runs until the topic has been seen playing and has then stopped; before it starts, not
    // playing must not count as its end.
    for (const HangGuard guard; !guard.Expired() && !(topicSeen && !node->IsTopicPlaying());) {
        // Both movies report to the same log, so a frame in which its size does not grow is one
        // where neither of them showed a new picture.
        const std::size_t decodedBefore = log.Decoded().size();
        node->Render();
        clock.Advance(0.04);
        blankFrames += log.Decoded().size() == decodedBefore ? 1 : 0;
        topicSeen = topicSeen || node->IsTopicPlaying();
        // While the topic movie runs, the fake sound does not become active when played. The
        // restarted loop therefore has to wait, and the topic must keep the screen filled until
        // then.
        track.activeOnPlay = !node->TopicMovie().HasStarted();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(topicSeen && !node->IsTopicPlaying()) << "the topic played to its end";
    EXPECT_EQ(blankFrames, 0) << "from the loop to the topic and back, a movie is on the screen in every frame";
}

TEST_F(DialogueNodeTest, AfterTheLastTopicCloseRunsAndTheDialogueEnds)
{
    // Topic b counts as heard from the start, so a is the last one left, and its end must close
    // the talk without "Quit..." being chosen.
    Write({{"a", 1, ""}, {"b", 2, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    node->OnMenuSelect("dialogue", 0);
    ASSERT_TRUE(RenderUntil([&] { return GameWasCalled("GoBack()"); }));
    EXPECT_EQ(game.Variable("closed"), 1);
    EXPECT_EQ(game.Variable("a_var"), 2);
}

TEST_F(DialogueNodeTest, AnAutoplayTopicPlaysOnEntryWithoutAMenu)
{
    // Topic a is available and listed first, yet the autoplay flag on c decides. The checks come
    // straight after Open, so entering alone must start the topic.
    Write({{"a", 1, ""}, {"c", 1, "autoplay=\"true\""}});
    ASSERT_TRUE(Open());
    EXPECT_TRUE(node->IsTopicPlaying());
    EXPECT_EQ(game.Variable("c_var"), 2);
    EXPECT_TRUE(node->Choices().empty());
}

TEST_F(DialogueNodeTest, TheLanguageNoneReadsTheEnglishLabels)
{
    // The language is set before Open so that it is already in place when the labels are looked
    // up; only talk_en.xml exists here.
    CopyBounded(settings.language, "none");
    Write({{"a", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    EXPECT_EQ(node->Choices(), (Choices{"About the key", "Quit..."}));
}

TEST_F(DialogueNodeTest, NoDialogueWithoutAnAvailableTopicOrAReadableFile)
{
    // A variable of 2 leaves no topic to offer. The next file breaks off inside a tag, and the
    // last one does not exist.
    Write({{"a", 2, ""}});
    EXPECT_FALSE(Open());
    data.Write("level_00/dlg/dialogue.xml", "<dialogue><topics");
    EXPECT_FALSE(Open());
    node.reset(LoadDialogueNode("level_00\\dlg\\absent.xml"));
    EXPECT_EQ(node, nullptr);
}

TEST_F(DialogueNodeTest, TheChoiceListHoldsAtMostTwentyOneEntries)
{
    std::string topics;
    for (int index = 0; index < 30; ++index) {
        const std::string id = std::string("t").append(std::to_string(index));
        game.DeclareVariable(id, 1);
        topics += "<topic id=\"" + id + "\" movie=\"a.kmv\" var=\"" + id + "\"/>";
    }
    data.Write("level_00/dlg/dialogue.xml", "<dialogue><topics loop=\"loop.kmv\">" + topics + "</topics></dialogue>");
    ASSERT_TRUE(Open());
    node->Render();
    // Of the 30 available topics only 20 fit, because the last place is kept for "Quit...";
    // without it the player could not leave.
    ASSERT_EQ(node->Choices().size(), static_cast<std::size_t>(DialogueNode::kMaxChoices));
    EXPECT_EQ(node->Choices().back(), "Quit...");
}

TEST_F(DialogueNodeTest, TheSceneOpensTheDialogueAsItsSubViewAndKeepsTheBackNode)
{
    WriteScene(R"(<nodes><node name="hall" file="hall.xml"/></nodes><start node="hall"/>)");
    WriteNode("hall.xml", AdventureFixture::StandNode());
    Write({{"a", 1, ""}});
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->Enter(nullptr));
    // The failed attempt comes first to show that it leaves the scene able to open a dialogue
    // afterwards.
    EXPECT_FALSE(scene->OpenDialogue("level_00\\dlg\\absent.xml", nullptr, false));
    ASSERT_TRUE(scene->OpenDialogue("level_00\\dlg\\dialogue.xml", nullptr, false));
    EXPECT_STREQ(scene->CurrentNode()->Name(), "dialogue");
    EXPECT_STREQ(scene->BackNodeName(), "hall");
}

// A dialogue file that cannot be read is named on standard error; a talk with no topic left is
// over, which the caller answers (the script's error function), and is no fault.
TEST_F(DialogueNodeTest, TheSceneNamesOnlyADialogueFileThatCannotBeRead)
{
    WriteScene(R"(<nodes><node name="hall" file="hall.xml"/></nodes><start node="hall"/>)");
    WriteNode("hall.xml", AdventureFixture::StandNode());
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->Enter(nullptr));
    // The one topic has been played.
    game.DeclareVariable("a_var", 2);
    // Null contents mean that no file is written. The second and third cases use the same path, so
    // each writes its own contents before the scene opens it.
    const struct {
        const char* name;
        const char* path;
        const char* contents;
        const char* said;
    } cases[] = {
        {"a file that is not there", "level_00\\dlg\\absent.xml", nullptr,
         "caldrevin: scene: the dialogue \"level_00\\dlg\\absent.xml\" cannot be read\n"},
        {"a damaged file", "level_00\\dlg\\dialogue.xml", "<dialogue><topics",
         "caldrevin: scene: the dialogue \"level_00\\dlg\\dialogue.xml\" cannot be read\n"},
        {"a talk with no topic left", "level_00\\dlg\\dialogue.xml",
         R"(<dialogue><topics loop="loop.kmv"><topic id="a" movie="a.kmv" var="a_var"/></topics></dialogue>)", ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        if (entry.contents != nullptr) {
            data.Write("level_00/dlg/dialogue.xml", entry.contents);
        }
        testing::internal::CaptureStderr();
        EXPECT_FALSE(scene->OpenDialogue(entry.path, nullptr, false));
        // The whole output is compared, so a finished talk must print nothing at all, and an
        // unreadable file exactly one line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), entry.said);
        EXPECT_STREQ(scene->CurrentNode()->Name(), "hall");
    }
}

}  // namespace

namespace {

TEST_F(DialogueNodeTest, ATopicTooShortToFadeInStillBringsTheMenuBack)
{
    // Ten frames at 25 a second last 0.4 s, less than the half second of the fade in. The topic
    // thus lies within its last second from the start, and the menu must come back all the same.
    const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 10);
    data.Write("level_00/dlg/Movie/a.kmv", std::string(movie.begin(), movie.end()));
    Write({{"a", 1, ""}, {"b", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    node->OnMenuSelect("dialogue", 0);
    node->Render();
    ASSERT_TRUE(RenderUntil([&] { return !node->IsTopicPlaying(); }));
    EXPECT_EQ(node->Choices(), (Choices{"About the lamp", "Quit..."}));
    EXPECT_FALSE(GameWasCalled("GoBack()"));
}

// The choice lists the active screen manager's "adventure" screen receives.
class DialogueMenuTest : public DialogueNodeTest {
protected:
    DialogueMenuTest()
    {
        data.Write("screens/talk.xml", "<screens><screen name=\"adventure\" file=\"bar.xml\"/></screens>");
        data.Write("screens/bar.xml", "<page size=\"800,600\" transparent=\"true\"/>");
        root.SetViewport(0, 0, 800, 600, &input);
        // The dialogue reaches the screen through this global root, so it must be set before a
        // node is opened.
        g_guiRoot = &root;
        root.CreateGuiManager(manager);
        manager->Load("screens\\talk.xml", factory);
        root.SetActive(manager);
    }
    // The node belongs to the base class and would otherwise outlive the root declared here, so it
    // is dropped first. The manager is then made inactive before it is released, and the global is
    // cleared before the root it points to goes away.
    ~DialogueMenuTest() override
    {
        node.reset();
        root.SetActive(nullptr);
        manager->Release();
        g_guiRoot = nullptr;
    }

    std::ptrdiff_t MenusSent() const
    {
        // Every choice list reaches the recording screen as one message 5, so counting those
        // journal entries counts the lists.
        return std::count_if(guiJournal.begin(), guiJournal.end(),
                             [](const std::string& entry) { return entry.find("OnMessage(5,") != std::string::npos; });
    }

    // The factory keeps writing to this journal, so the journal is declared before it and
    // destroyed after it.
    gui_test::Journal guiJournal;
    gui_test::RecordingFactory factory {guiJournal, {"adventure"}};
    GuiRoot root;
    GuiManager* manager = nullptr;
};

TEST_F(DialogueMenuTest, TheChoiceListIsSentOncePerTopicAndAChoiceInItsLastSecondPlaysNext)
{
    Write({{"a", 1, ""}, {"b", 1, ""}, {"c", 1, ""}});
    ASSERT_TRUE(Open());
    node->Render();
    ASSERT_EQ(MenusSent(), 1);
    node->OnMenuSelect("dialogue", 0);
    ASSERT_TRUE(RenderUntil([&] { return MenusSent() == 2; })) << "the list comes back in the topic's last second";
    EXPECT_TRUE(node->TopicMovie().IsOpen());
    // Topic a has been heard, so the returned list holds b, c and "Quit...", and entry 1 is now c.
    // The choice is made while a still plays and must wait for its end.
    node->OnMenuSelect("dialogue", 1);
    ASSERT_TRUE(RenderUntil([&] { return game.Variable("c_var") == 2; })) << "the choice plays after the topic";
    EXPECT_EQ(MenusSent(), 2) << "the end of the topic sends no second list";
    EXPECT_EQ(game.Variable("a_end"), 1);
    ASSERT_TRUE(RenderUntil([&] { return MenusSent() == 3; }));
    EXPECT_EQ(node->Choices(), (Choices{"About the lamp", "Quit..."}));
}

// A loop movie that cannot be opened: the list is sent, and the movie tried, once per topic, so
// that it arrives and the player can choose, and leave.
TEST_F(DialogueMenuTest, WithoutItsLoopMovieTheChoiceListIsStillSentOncePerTopic)
{
    data.Write("level_00/dlg/Movie/damaged.kmv", "KMV10 and nothing that plays");
    // The loop movie fails in three ways: no such file, a file whose contents do not play, and a
    // name that leaves the data folder.
    for (const char* const loop : {"missing.kmv", "damaged.kmv", "..\\..\\..\\loop.kmv"}) {
        SCOPED_TRACE(loop);
        // The lists are counted from zero in each pass, so entries from the previous loop name
        // must go.
        guiJournal.clear();
        game.ClearCalls();
        Write({{"a", 1, ""}, {"b", 1, ""}}, loop);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Open());
        std::vector<std::string> opened;
        // The watch writes into a local vector and is taken off again before that vector goes out
        // of scope.
        WatchFileOpensForTesting(&opened);
        for (i32 frame = 0; frame < 10; ++frame) {
            node->Render();
            clock.Advance(0.04);
        }
        WatchFileOpensForTesting(nullptr);
        EXPECT_EQ(MenusSent(), 1);
        // The count may also be 0, since a refused name need not lead to an open at all. Ten
        // attempts in ten frames would fail here.
        EXPECT_LE(std::count_if(opened.begin(), opened.end(),
                                [](const std::string& path) { return path.ends_with(".kmv"); }),
                  1)
            << "the loop movie is not tried every frame";
        node->OnMenuSelect("dialogue", 0);
        node->Render();
        ASSERT_TRUE(node->IsTopicPlaying());
        ASSERT_TRUE(RenderUntil([&] { return !node->IsTopicPlaying(); }));
        // Ten more frames after the topic's end show that the list is not sent again in each of
        // them.
        for (i32 frame = 0; frame < 10; ++frame) {
            node->Render();
            clock.Advance(0.04);
        }
        EXPECT_EQ(MenusSent(), 2) << "once more for the topic that played";
        EXPECT_EQ(node->Choices(), (Choices{"About the lamp", "Quit..."}));
        // Only b is left besides "Quit...", so entry 1 leaves the talk, which takes effect in the
        // next Render.
        node->OnMenuSelect("dialogue", 1);
        node->Render();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(GameWasCalled("GoBack()")) << "Quit... leaves";
        // The node goes before the next pass clears the journal and the calls, so nothing it does
        // while being destroyed is counted there.
        node.reset();
    }
}

}  // namespace
