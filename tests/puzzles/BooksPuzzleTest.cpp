/*
 * Tests the library puzzle, where the player types an author's name and a librarian movie answers,
 * together with the name lookup it rests on. Enter builds a node on fake sound, decoder and clock;
 * rendering carries it from the greeting to typing, Type feeds it letters, and a match or a miss
 * leads to an answer, a choice or the reading room. The tests follow that path through the node's
 * state, the game variables and the calls recorded by the fake game. The fixture sets the global
 * game and level content and clears them again, and movies and variables have to be in place
 * before Enter.
 */
#include "game/LevelContent.h"
#include "gui/ColourVertex.h"
#include "movie/MoviePlayer.h"
#include "platform/Xml.h"
#include "puzzles/BooksPuzzle.h"
#include "puzzles/PuzzleFactory.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"
#include "tests/support/HangGuard.h"
#include "tests/support/OpenWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two books: "Smith" (star part 2) and "Ördög"/"Devil" (star part 4), the second book with two
// accepted names. Names are code page 1250 text.
constexpr const char* kLibrary = "<content><library>"
                                 R"(<author book="konyv_puzzle.book_1" star="2" movie="smith.kmv" name="Smith"/>)"
                                 "<author book=\"konyv_puzzle.book_2\" star=\"4\" movie=\"devil.kmv\" name=\"\xD6rd\xF6g\"/>"
                                 R"(<author book="konyv_puzzle.book_2" star="4" movie="devil.kmv" name="Devil"/>)"
                                 R"(<author book="konyv_puzzle.book_3" star="9" movie="bad.kmv" name="Broken"/>)"
                                 "</library></content>";

// The document dies on return while the tests read the authors later, so the level content must
// not depend on it. The content is global, and its users clear it when they are done.
void ParseContent(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    g_levelContent.Parse(document.RootElement());
}

TEST(LibraryAuthorsTest, NamesMatchWholeIgnoringTheCaseOfCodePage1250Letters)
{
    ParseContent(kLibrary);
    const auto authors = g_levelContent.LibraryAuthors();
    ASSERT_EQ(authors.size(), 3u);  // the row with star part 9 is left out
    struct Case {
        const char* typed;
        const char* book;
    };
    // The third name swaps the case of both accented letters and still matches, while "ordog"
    // without accents does not. A prefix, a longer name and an empty one find nothing, and
    // "broken" belongs to the row that was left out.
    const Case cases[] = {
        {"smith", "konyv_puzzle.book_1"},
        {"SMITH", "konyv_puzzle.book_1"},
        {"\xF6RD\xD6G", "konyv_puzzle.book_2"},
        {"devil", "konyv_puzzle.book_2"},
        {"smit", nullptr},
        {"smiths", nullptr},
        {"ordog", nullptr},
        {"", nullptr},
        {"broken", nullptr},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.typed);
        const LibraryAuthor* const author = FindLibraryAuthor(authors, entry.typed);
        if (entry.book == nullptr) {
            EXPECT_EQ(author, nullptr);
        } else {
            ASSERT_NE(author, nullptr);
            EXPECT_STREQ(author->bookVariable, entry.book);
        }
    }
    g_levelContent.Clear();
}

// The puzzle on the engine harness; its movies are fake frames at 25 a second on a fake movie
// clock, 2 s long, under "level_00\Movie\Konyvtaros". Only the movies named in `movies` exist.
class BooksPuzzleTest : public testing::Test, protected EngineHarness {
protected:
    BooksPuzzleTest()
    {
        // Set before a node exists, because the puzzle reads and writes its variables through this
        // pointer.
        g_game = &game;
        for (const char* name : {"konyv_puzzle.begin", "book_try", "book_readingroom", "konyv_puzzle.book_1",
                                 "konyv_puzzle.book_2", "star_part_2", "star_part_4", "outcome"}) {
            game.DeclareVariable(name, 0);
        }
        ParseContent(kLibrary);
    }
    ~BooksPuzzleTest() override
    {
        // The node goes first, while the game, the level content and the fakes it uses are still
        // there; only then are the globals cleared.
        node.reset();
        SceneNode::DeletePending();
        g_levelContent.Clear();
        g_game = nullptr;
    }

    void WriteMovies(const std::vector<std::string>& names) const
    {
        // Fifty frames at 25 a second make the 2 seconds that the fades and endings are timed
        // against.
        const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 50);
        const std::string bytes(movie.begin(), movie.end());
        for (const std::string& name : names) {
            data.Write("level_00/Movie/Konyvtaros/" + name, bytes);
        }
    }

    // Each call replaces the previous node, so a test can enter several times. The layers text is
    // put into the node's XML in front of its functions.
    void Enter(const std::string& layers = "")
    {
        // The factory ignores the sound it is offered and uses the fixture's track, so no audio
        // device is needed, and the movie clock moves only when a test advances it.
        node = std::make_unique<BooksPuzzle>([this](Sound*, const bool halfHeight) {
            return std::make_unique<MoviePlayer>(&track, halfHeight, std::make_unique<movie_test::FakeVideoDecoder>(log),
                                                 movieClock);
        });
        TiXmlDocument document;
        // Each function writes its own number to outcome: 1 for a book found, 2 for one whose star
        // part is already known, 3 for none found.
        document.Parse((R"(<node type="puzzle_books">)" + layers + "<functions>"
                       R"(<function name="found_book"><cmd name="set_var" var="outcome" val="1"/></function>)"
                       R"(<function name="found_book_not_deltoid"><cmd name="set_var" var="outcome" val="2"/></function>)"
                       R"(<function name="not_found_book"><cmd name="set_var" var="outcome" val="3"/></function>)"
                       "</functions></node>")
                           .c_str());
        node->SetName("library");
        node->Load(document.RootElement());
        ASSERT_TRUE(node->Enter());
    }

    // Renders frames 40 ms apart until the condition holds; false when it never does.
    bool RenderUntil(const std::function<bool()>& condition)
    {
        // The guard ends the loop if the condition is never met, so a stuck movie fails the test
        // instead of hanging it.
        for (const HangGuard guard; !guard.Expired();) {
            if (condition()) {
                return true;
            }
            node->Render();
            // Both clocks move by one frame at 25 a second, keeping puzzle time and movie time in
            // step.
            clock.Advance(0.04);
            movieClock.Advance(0.04);
            // The clocks are fake, but a movie's thread needs real time to deliver its frames.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Asked once more, so a condition met by the last render still counts.
        return condition();
    }

    void Type(const std::string& text)
    {
        for (const char c : text) {
            // The cast keeps letters above 0x7F positive: 0xF6 arrives as 246, where a signed char
            // would give -10.
            node->OnCommand(BooksPuzzle::kTypewriterId, static_cast<u8>(c));
        }
    }

    bool Typing() { return node->CurrentState() == BooksPuzzle::State::Typing; }

    FakeGame game;
    movie_test::FakeMovieClock movieClock;
    movie_test::FakeSound track;
    movie_test::DecoderLog log;
    std::unique_ptr<BooksPuzzle> node;
};

TEST_F(BooksPuzzleTest, TheFactoryMakesTheLibraryForItsKey)
{
    // An unknown key would give either null or another node type, and the cast turns both into a
    // failed check.
    const std::unique_ptr<SceneNode> made(CreatePuzzle("BOOKS"));
    EXPECT_NE(dynamic_cast<BooksPuzzle*>(made.get()), nullptr);
}

TEST_F(BooksPuzzleTest, AnAuthorMovieOutsideTheDataFolderIsRefused)
{
    const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 50);
    // The movie really exists outside the data folder, so only a refusal of the name, and not a
    // missing file, can keep it from being opened.
    const std::filesystem::path outside = ProgramFolder() / "outside.kmv";
    std::ofstream(outside, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()),
                                                   static_cast<std::streamsize>(movie.size()));
    for (const std::string& name : EscapingNames(outside, 4)) {
        SCOPED_TRACE(name);
        g_levelContent.Clear();
        ParseContent("<content><library><author book=\"konyv_puzzle.book_1\" star=\"2\" movie=\"" + name +
                     "\" name=\"Smith\"/></library></content>");
        Enter();
        ASSERT_TRUE(RenderUntil([this] { return Typing(); }));
        // Watching starts after the greeting, so it covers just the typing of the name and the
        // render that follows.
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        Type("Smith");
        node->Render();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(watch.OutsideOf(ProgramFolder() / "Data"), std::vector<std::string>{});
        // The refused movie does not undo the match: the name still counts as found.
        EXPECT_EQ(node->CurrentState(), BooksPuzzle::State::Found);
        // The message is checked for names starting with a dot, where the folder Konyvtaros stands
        // in front of the name as written in the content.
        if (name.front() == '.') {
            EXPECT_NE(said.find("level_00\\content.xml: the name \"Konyvtaros\\" + name + "\" leaves the data folder"),
                      std::string::npos)
                << said;
        }
    }
}

TEST_F(BooksPuzzleTest, WithoutMoviesTheGreetingEndsAtOnceAndTypingStarts)
{
    Enter();
    EXPECT_EQ(node->CurrentState(), BooksPuzzle::State::Greeting);
    EXPECT_EQ(game.Variable("konyv_puzzle.begin"), 1);
    // With no greeting movie to wait for, a single render is enough to reach typing.
    node->Render();
    EXPECT_TRUE(Typing());
}

// The untextured quads of a render whose top left corner is at the point.
i32 QuadsAt(const RecordingRenderDevice& device, const f32 x, const f32 y)
{
    i32 count = 0;
    for (const DrawRecord& draw : device.Draws()) {
        // The sheet has no texture of its own, so it is told from other quads by its corner.
        // Comparing floats exactly works because the positions are whole numbers.
        if (draw.texture == nullptr && draw.vertexCount == 4) {
            const std::vector<ColourVertex> corners = draw.VerticesAs<ColourVertex>();
            count += corners[0].x == x && corners[0].y == y ? 1 : 0;
        }
    }
    return count;
}

TEST_F(BooksPuzzleTest, WithASheetElementTheLettersTypedStandOnASheetAboveTheTypewriter)
{
    Enter(R"(<sheet/><layers><screen size="800,600" pos="0,0" transparent="true">)"
          R"(<awriter id="100" pos="245,330" size="310,210"/></screen></layers>)");
    EXPECT_TRUE(node->ShowsSheet());
    ASSERT_TRUE(RenderUntil([this] { return Typing(); }));
    // Earlier draws are dropped so that the count covers one render only.
    device.ClearDraws();
    node->Render();
    // The typewriter stands at y 330, and 38 pixels above it is 292.
    EXPECT_EQ(QuadsAt(device, 245.0f, 292.0f), 0) << "no sheet before the first letter";
    Type("Smi");
    device.ClearDraws();
    node->Render();
    EXPECT_EQ(QuadsAt(device, 245.0f, 292.0f), 1) << "the sheet stands 38 pixels above the typewriter";
    Type("th");
    ASSERT_EQ(node->CurrentState(), BooksPuzzle::State::Found);
    device.ClearDraws();
    node->Render();
    EXPECT_EQ(QuadsAt(device, 245.0f, 292.0f), 1) << "the name found stays on the sheet during the answer";
}

TEST_F(BooksPuzzleTest, WithoutASheetElementTheLettersTypedAreNotDrawn)
{
    Enter(R"(<layers><screen size="800,600" pos="0,0" transparent="true">)"
          R"(<awriter id="100" pos="245,330" size="310,210"/></screen></layers><sheets/>)");
    EXPECT_FALSE(node->ShowsSheet()) << "only an element named sheet turns it on";
    ASSERT_TRUE(RenderUntil([this] { return Typing(); }));
    Type("Smi");
    device.ClearDraws();
    node->Render();
    EXPECT_EQ(QuadsAt(device, 245.0f, 292.0f), 0);
    EXPECT_EQ(node->Typed(), "Smi") << "the letters are still typed";
}

TEST_F(BooksPuzzleTest, ANameInCapitalsFindsItsBookAtItsLastLetter)
{
    Enter();
    ASSERT_TRUE(RenderUntil([this] { return Typing(); }));
    // Four letters are only a prefix and leave the puzzle typing; the fifth completes the name
    // without Enter.
    Type("SMIT");
    EXPECT_TRUE(Typing());
    Type("H");
    EXPECT_EQ(node->CurrentState(), BooksPuzzle::State::Found);
    EXPECT_TRUE(node->Found());
    EXPECT_EQ(game.Variable("book_readingroom"), 2);
    EXPECT_EQ(game.Variable("konyv_puzzle.book_1"), 1);
    EXPECT_EQ(game.Variable("outcome"), 1);
    EXPECT_STREQ(node->LoopName(), "Konyvtaros\\loop ulo.kmv");
    // The author's movie was not written, so the next render already leaves for the reading room.
    node->Render();
    EXPECT_TRUE(game.WasCalled("GoToNode(ktar_terem_08_a)"));
}

TEST_F(BooksPuzzleTest, TheSecondNameOfABookWhoseStarPartIsKnownRunsTheOtherFunction)
{
    // Overrides the 0 from the constructor before the puzzle is entered; this value is what
    // selects found_book_not_deltoid.
    game.DeclareVariable("star_part_4", 1);
    Enter();
    node->Render();
    Type("dEvIl");
    EXPECT_EQ(game.Variable("konyv_puzzle.book_2"), 1);
    EXPECT_EQ(game.Variable("outcome"), 2);
}

TEST_F(BooksPuzzleTest, EnterOrTenLettersWithoutAMatchMissAndOfferTheChoice)
{
    struct Case {
        const char* name;
        std::string typed;
        i32 typedCount;
    };
    // Enter and backspace count as typed characters: "abc" with Enter makes 4, and "smix",
    // backspace, "th" makes 7 and does not become "smith". The ten letters contain "smith" but do
    // not equal it, so the tenth is a miss.
    const Case cases[] = {
        {"Enter", std::string("abc\n"), 4},
        {"TenLetters", std::string("xsmithsmit"), 10},
        {"Backspace", std::string("smix\bth"), 7},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A value other than 0, so that the reset to 0 after a miss can be seen.
        game.DeclareVariable("book_readingroom", 7);
        Enter();
        node->Render();
        Type(entry.typed);
        EXPECT_EQ(static_cast<i32>(node->Typed().size()), entry.typedCount);
        const bool missed = entry.typedCount == 10 || entry.typed.ends_with('\n');
        EXPECT_EQ(node->CurrentState(), missed ? BooksPuzzle::State::Missed : BooksPuzzle::State::Typing);
        if (missed) {
            EXPECT_EQ(game.Variable("book_readingroom"), 0);
            Type("x");
            EXPECT_EQ(static_cast<i32>(node->Typed().size()), entry.typedCount);  // no keys after the attempt
        }
    }
}

TEST_F(BooksPuzzleTest, AfterAMissTryAgainGreetsAnewAndExitLeavesForTheReadingRoom)
{
    Enter();
    node->Render();
    // Enter on an empty line is a miss too, and the render after it brings up the choice.
    Type("\n");
    node->Render();
    ASSERT_EQ(node->CurrentState(), BooksPuzzle::State::Missed);
    node->OnMenuSelect("adventure", 5);  // not a choice of the list
    EXPECT_EQ(node->CurrentState(), BooksPuzzle::State::Missed);
    // Choice 0 starts over with the greeting and its own loop, so another render is needed before
    // typing works again; choice 1 leaves.
    node->OnMenuSelect("adventure", 0);
    EXPECT_EQ(node->CurrentState(), BooksPuzzle::State::Greeting);
    EXPECT_STREQ(node->LoopName(), "Konyvtaros\\Konyvtar - gepelos loop.kmv");
    node->Render();
    Type("\n");
    node->Render();
    node->OnMenuSelect("adventure", 1);
    EXPECT_TRUE(game.WasCalled("GoToNode(ktar_terem_08_a)"));
    EXPECT_EQ(game.Variable("outcome"), 3);
}

TEST_F(BooksPuzzleTest, ComingBackAfterATryGoesStraightToTheChoice)
{
    // Both variables are set before Enter, which then skips the greeting and opens with the
    // choice.
    game.DeclareVariable("konyv_puzzle.begin", 1);
    game.DeclareVariable("book_try", 1);
    Enter();
    EXPECT_EQ(node->CurrentState(), BooksPuzzle::State::Missed);
    EXPECT_STREQ(node->LoopName(), "Konyvtaros\\loop ulo.kmv");
}

TEST_F(BooksPuzzleTest, TheAnswerFadesInOverTheLoopAndOutOntoItBeforeTheReadingRoom)
{
    WriteMovies({"Konyvtar - gepelos loop.kmv", "loop ulo.kmv", "5-10-2 Konyvtaros - altalanos v1.kmv",
                 "5-10-3 Konyvtaros - altalanos v2.kmv", "smith.kmv"});
    Enter();
    EXPECT_TRUE(node->LibrarianMovie().IsOpen());
    ASSERT_TRUE(RenderUntil([this] { return Typing(); }));
    // The greeting ended over the loop it started in its last second.
    EXPECT_TRUE(node->LoopMovie().IsOpen());
    Type("smith");
    ASSERT_TRUE(node->LibrarianMovie().IsOpen());
    ASSERT_NE(node->LibrarianMovie().Player(), nullptr);
    // Over the running loop the answer starts transparent, then the loop goes once it is opaque.
    ASSERT_TRUE(RenderUntil([this] { return !node->LoopMovie().IsOpen(); }));
    EXPECT_FALSE(game.WasCalled("GoToNode(ktar_terem_08_a)"));
    // Leaving waits for the answer to end; the check before it shows that closing the loop alone
    // does not change the node.
    ASSERT_TRUE(RenderUntil([this] { return game.WasCalled("GoToNode(ktar_terem_08_a)"); }));
}

}  // namespace
