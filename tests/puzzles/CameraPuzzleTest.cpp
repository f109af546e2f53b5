/*
 * Tests the camera puzzle, which lists the places known on the map and plays the movie of the one
 * chosen, with the character in it when the character is there. The fixture fills the level
 * content with places, writes some of their movies and a mask image, and Enter loads a node on a
 * fake decoder and clock. A render offers the list, OnMenuSelect starts a movie or leaves, and
 * rendering on until the movie ends brings the list back. The game variables are read from the
 * global game, so it has to be set before the node is used and cleared after the node is gone.
 */
#include "game/LevelContent.h"
#include "graphics/BmpCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/Xml.h"
#include "puzzles/CameraPuzzle.h"
#include "puzzles/PuzzleFactory.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"
#include "tests/support/HangGuard.h"
#include "tests/support/OpenWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Labels = std::vector<std::string>;

TEST(CameraMovieAlphaTest, RisesOverTheFirstSecondAndFallsOverTheLast)
{
    struct Case {
        f64 elapsed;
        f64 duration;
        i32 alpha;
    };
    // Results are cut to whole numbers: half a second gives 127.5, so 127. In the first second the
    // rise applies even when the end is near: 0.9 of 1.5 gives 229, not the 153 that 0.6 seconds
    // left would give. From 1.0 on the time left counts, so 0.5 left gives 127. Times outside the
    // movie give 0.
    const Case cases[] = {
        {0.0, 5.0, 0},   {0.5, 5.0, 127}, {0.999, 5.0, 254}, {1.0, 5.0, 255}, {3.9, 5.0, 255},
        {4.5, 5.0, 127}, {5.0, 5.0, 0},   {6.0, 5.0, 0},     {-1.0, 5.0, 0},
        // Shorter than two seconds: the fade-out starts before the fade-in ends.
        {0.9, 1.5, 229}, {1.0, 1.5, 127}, {1.2, 1.5, 76},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.elapsed << " of " << entry.duration);
        EXPECT_EQ(CameraPuzzle::MovieAlpha(entry.elapsed, entry.duration), entry.alpha);
    }
    // A movie this short never becomes fully opaque: the rise stops just under 255 and the fall
    // takes over at half.
    for (f64 elapsed = 0.0; elapsed < 1.5; elapsed += 0.01) {
        EXPECT_LT(CameraPuzzle::MovieAlpha(elapsed, 1.5), 255);
    }
}

// Three places of the level content; their movies are fake frames of 32 x 16 at 25 a second,
// 2 s long, on a fake movie clock, and the mask is a BMP of the same size.
class CameraPuzzleTest : public testing::Test, protected EngineHarness {
protected:
    CameraPuzzleTest()
    {
        g_game = &game;
        for (const char* name : {"map_mill", "map_bridge", "map_tower", "agent_location"}) {
            game.DeclareVariable(name, 0);
        }
        TiXmlDocument document;
        // The first tower row lacks agent_movie and is dropped, so the second one becomes the
        // third place.
        document.Parse("<content><camera>"
                       R"(<place var="map_mill" label="Mill" movie="mill.kmv" agent_movie="mill_agent.kmv"/>)"
                       R"(<place var="map_bridge" label="Bridge" movie="bridge.kmv" agent_movie="bridge_agent.kmv"/>)"
                       R"(<place var="map_tower" label="Tower" movie="tower.kmv"/>)"
                       R"(<place var="map_tower" label="Tower" movie="tower.kmv" agent_movie="tower_agent.kmv"/>)"
                       "</camera></content>");
        g_levelContent.Parse(document.RootElement());
        const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 50);
        const std::string bytes(movie.begin(), movie.end());
        // The bridge's character movie and the tower's plain one are named in the content but not
        // written, which gives the tests a movie that is missing.
        for (const char* name : {"mill.kmv", "mill_agent.kmv", "bridge.kmv", "tower_agent.kmv"}) {
            data.Write(std::string("Level_00/Movie/Camera/") + name, bytes);
        }
        Bitmap mask(32, 16, 24);
        // The pitch counts whole rows with their padding, so pitch times 16 rows fills the entire
        // image.
        std::memset(mask.Pixels(), 0x80, static_cast<std::size_t>(mask.Pitch()) * 16);
        DataBuffer encoded;
        BmpCodec().Encode(encoded, mask);
        data.Write("level_00/camera/camera_maszk.bmp",
                   std::string(reinterpret_cast<const char*>(encoded.Data()), encoded.Size()));
    }
    ~CameraPuzzleTest() override
    {
        // The node goes before the globals are cleared and before the log and clock, which its
        // movie refers to, are destroyed.
        node.reset();
        SceneNode::DeletePending();
        g_levelContent.Clear();
        g_game = nullptr;
    }

    void Enter()
    {
        node = std::make_unique<CameraPuzzle>([this] {
            return std::make_unique<MovieTexture>(std::make_unique<movie_test::FakeVideoDecoder>(log), movieClock);
        });
        TiXmlDocument document;
        document.Parse(R"(<node type="puzzle_camera"/>)");
        node->SetName("camera");
        // The mask lies in level_00/camera, so the node needs this folder before it is entered.
        node->SetDirFromPath("level_00\\camera\\camera.xml");
        node->Load(document.RootElement());
        ASSERT_TRUE(node->Enter());
    }

    // Copies the choices into plain strings, which can be compared with a literal list and printed
    // on failure.
    Labels Choices() const { return {node->Choices().begin(), node->Choices().end()}; }

    bool RenderUntil(const std::function<bool()>& condition)
    {
        for (const HangGuard guard; !guard.Expired();) {
            if (condition()) {
                return true;
            }
            node->Render();
            movieClock.Advance(0.04);
            // Real time for the movie's thread, since the clock itself is fake.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return condition();
    }

    FakeGame game;
    movie_test::FakeMovieClock movieClock;
    movie_test::DecoderLog log;
    std::unique_ptr<CameraPuzzle> node;
};

TEST_F(CameraPuzzleTest, TheFactoryMakesTheCameraAndARowWithoutItsMoviesIsLeftOut)
{
    // The key is given with a capital, unlike the node type in the XML; an unknown key would fail
    // the cast check.
    const std::unique_ptr<SceneNode> made(CreatePuzzle("Camera"));
    EXPECT_NE(dynamic_cast<CameraPuzzle*>(made.get()), nullptr);
    EXPECT_EQ(g_levelContent.CameraPlaces().size(), 3u);
}

TEST_F(CameraPuzzleTest, APlaceMovieOutsideTheDataFolderIsRefused)
{
    const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 50);
    const std::filesystem::path outside = ProgramFolder() / "outside.kmv";
    std::ofstream(outside, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()),
                                                   static_cast<std::streamsize>(movie.size()));
    game.DeclareVariable("map_mill", 1);
    for (const std::string& name : EscapingNames(outside, 4)) {
        SCOPED_TRACE(name);
        g_levelContent.Clear();
        TiXmlDocument document;
        // The name stands in both movie fields, so it is refused whichever of the two the puzzle
        // picks.
        document.Parse(("<content><camera><place var=\"map_mill\" label=\"Mill\" movie=\"" + name +
                        "\" agent_movie=\"" + name + "\"/></camera></content>")
                           .c_str());
        g_levelContent.Parse(document.RootElement());
        Enter();
        node->Render();
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        // Index 0 is the exit, so 1 is the mill, the only place known here.
        node->OnMenuSelect("adventure", 1);
        node->Render();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(watch.OutsideOf(ProgramFolder() / "Data"), std::vector<std::string>{});
        EXPECT_FALSE(node->IsMovieOpen());
        EXPECT_NE(said.find("Level_00\\content.xml: the name \"" + name + "\" leaves the data folder"),
                  std::string::npos)
            << said;
    }
}

TEST_F(CameraPuzzleTest, TheListOffersTheExitAndThePlacesKnownOnTheMap)
{
    Enter();
    EXPECT_EQ(node->Mask().Width(), 32);
    node->Render();
    EXPECT_EQ(Choices(), (Labels {"<Kil\xE9p\xE9s>"}));
    game.DeclareVariable("map_mill", 1);
    // A value of 2 lists a place just as 1 does, while the bridge at 0 stays out.
    game.DeclareVariable("map_tower", 2);
    Enter();
    node->Render();
    EXPECT_EQ(Choices(), (Labels {"<Kil\xE9p\xE9s>", "Mill", "Tower"}));
}

TEST_F(CameraPuzzleTest, TheExitIsNamedAlikeInEveryLanguage)
{
    for (const char* const language : {"hu", "HU", "en", "de"}) {
        CopyBounded(settings.language, language);
        Enter();
        node->Render();
        EXPECT_EQ(Choices(), (Labels {"<Kil\xE9p\xE9s>"})) << language;
    }
}

TEST_F(CameraPuzzleTest, AChoiceOutsideTheListIsRefusedAndTheExitLeaves)
{
    game.DeclareVariable("map_bridge", 1);
    Enter();
    node->Render();
    // The list holds only the exit and the bridge, so valid choices are 0 and 1. The content has
    // three places, but 2 and 3 must not reach those that are unlisted.
    for (const i32 index : {-1, 2, 3, 12, 1000}) {
        node->OnMenuSelect("adventure", index);
        EXPECT_FALSE(node->IsMovieOpen()) << index;
    }
    node->OnMenuSelect("adventure", 0);
    EXPECT_TRUE(game.WasCalled("GoToNode(camera_obscura2s)"));
}

TEST_F(CameraPuzzleTest, APlacePlaysItsMovieAndTheListComesBackAtItsEnd)
{
    game.DeclareVariable("map_bridge", 1);
    Enter();
    node->Render();
    node->OnMenuSelect("adventure", 1);
    EXPECT_TRUE(node->IsMovieOpen());
    EXPECT_FALSE(node->AgentShown());
    // The mill becomes known while the bridge plays. The list is built afresh afterwards and keeps
    // the order of the content, so the mill comes before the bridge.
    game.DeclareVariable("map_mill", 1);
    ASSERT_TRUE(RenderUntil([this] { return !node->IsMovieOpen(); }));
    EXPECT_EQ(Choices(), (Labels {"<Kil\xE9p\xE9s>", "Mill", "Bridge"}));
}

TEST_F(CameraPuzzleTest, EnteringAgainEndsThePlayingMovieBeforeTheMaskIsReadAgain)
{
    game.DeclareVariable("map_bridge", 1);
    Enter();
    node->Render();
    node->OnMenuSelect("adventure", 1);
    ASSERT_TRUE(node->IsMovieOpen());
    // Entered a second time on the same node with its movie still running, so the old movie has to
    // be closed first.
    ASSERT_TRUE(node->Enter());
    EXPECT_FALSE(node->IsMovieOpen());
    EXPECT_FALSE(log.live) << "the movie's decoder is gone with its thread";
    EXPECT_EQ(node->Mask().Width(), 32);
}

TEST_F(CameraPuzzleTest, TheCharactersPlaceShowsTheCharacterAndAMissingMovieShowsNothing)
{
    game.DeclareVariable("map_tower", 1);
    game.DeclareVariable("map_bridge", 1);
    // Places count from 1 in the content's order, so 3 is the tower, although it stands at index 2
    // of this list because the unknown mill is left out.
    game.DeclareVariable("agent_location", 3);
    Enter();
    node->Render();
    node->OnMenuSelect("adventure", 2);
    EXPECT_TRUE(node->AgentShown());
    EXPECT_TRUE(node->IsMovieOpen());
    ASSERT_TRUE(RenderUntil([this] { return !node->IsMovieOpen(); }));
    // Without its narration the list returns at once.
    EXPECT_EQ(Choices().size(), 3u);
    game.DeclareVariable("agent_location", 2);
    node->OnMenuSelect("adventure", 1);  // the bridge's character movie is missing
    // The puzzle still picks the character's version when its file is missing; no movie opens, and
    // the next render shows the list of the exit and two places again.
    EXPECT_TRUE(node->AgentShown());
    EXPECT_FALSE(node->IsMovieOpen());
    node->Render();
    EXPECT_EQ(Choices().size(), 3u);
}

}  // namespace
