/*
 * Draws the library, camera and prospectus puzzles with the real renderer and checks single pixels
 * of the frames read back. Each test fills the level content and game variables first, then loads
 * and enters its puzzle, draws the start, solves it through commands or mouse input and draws
 * again. Movies come from a fake decoder on a fake clock, but are read or decoded on real threads,
 * so their pictures are awaited by drawing repeatedly and not expected in the next frame.
 */
#include "game/LevelContent.h"
#include "graphics/BmpCodec.h"
#include "graphics/RenderDevice.h"
#include "gui/GuiRoot.h"
#include "movie/MoviePlayer.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/Xml.h"
#include "puzzles/BooksPuzzle.h"
#include "puzzles/CameraPuzzle.h"
#include "puzzles/ProspectusPuzzle.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"
#include "tests/support/GlTestWindow.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

struct Colour {
    int r;
    int g;
    int b;
};

// Fake movie frames paint every pixel red 0x80 over a blue of the frame number's low byte.
bool IsMovieRed(const Colour colour)
{
    // Red 0x80 is 128, so the range leaves room for rounding on the way through the renderer. Blue
    // is left out because it changes with the frame number.
    return colour.r > 100 && colour.r < 160 && colour.g < 40;
}

std::string EncodedBmp(const Bitmap& picture)
{
    DataBuffer bytes;
    BmpCodec().Encode(bytes, picture);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

// A raw 32-bit TGA of one opaque green.
std::string GreenTga(const int size)
{
    // The 18-byte TGA header: type 2 is uncompressed true colour, bytes 12 to 15 hold width and
    // height with the low byte first, then come 32 bits per pixel and 8 alpha bits. A size of 512
    // is stored as 0x00, 0x02.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(size & 0xFF);
    bytes[13] = static_cast<char>(size >> 8);
    bytes[14] = static_cast<char>(size & 0xFF);
    bytes[15] = static_cast<char>(size >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    for (int index = 0; index < size * size; ++index) {
        // The bytes are in the order blue, green, red, alpha, so the colour is red 32, green 192,
        // blue 32.
        bytes += std::string("\x20\xC0\x20\xFF", 4);
    }
    return bytes;
}

// Each puzzle drawn by the renderer at its start and solved, the frames kept under
// artifacts/puzzles/. Movies are fake frames of 32 x 16 on a fake movie clock.
class PuzzlesGlTest : public testing::Test, protected EngineHarness {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        g_game = &game;
        g_guiRoot = &root;
        root.SetViewport(0, 0, gl_test::kWidth, gl_test::kHeight, &input);
        const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 100);
        movieBytes.assign(movie.begin(), movie.end());
    }

    void TearDown() override
    {
        // The puzzles go first, then the nodes queued for deletion, while the game, the GUI root
        // and the render device still exist for their destructors.
        books.reset();
        camera.reset();
        prospectus.reset();
        SceneNode::DeletePending();
        g_levelContent.Clear();
        g_guiRoot = nullptr;
        g_game = nullptr;
        screen.Close();
    }

    static void ParseContent(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        // Nothing is cleared before parsing; each test starts with empty content because TearDown
        // clears it.
        g_levelContent.Parse(document.RootElement());
    }

    static void LoadNode(StandNode& node, const char* const name, const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        node.SetName(name);
        // The path need not exist. It places the node in level_00\<name>\, which is where the
        // camera test writes its still and its mask.
        node.SetDirFromPath((std::string("level_00\\") + name + "\\" + name + ".xml").c_str());
        node.Load(document.RootElement());
    }

    void Draw(SceneNode& node, const std::string& name)
    {
        RenderDevice& device = *screen.Device();
        device.Clear(0.0f, 0.0f, 0.0f);
        device.BeginScene();
        root.Apply();
        node.Render();
        device.EndScene();
        // Keeps the picture in the frame member, where At reads it. A failed assertion here leaves
        // only Draw, so tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(gl_test::ReadFrame(device, frame, "puzzles", name));
    }

    Colour At(const int x, const int y) const
    {
        // Pixels are stored as blue, green, red, hence the reversed indices. The result belongs to
        // the last frame drawn.
        const u8* const pixel = frame.Pixels() + static_cast<std::size_t>(y) * frame.Pitch() + x * (frame.Bpp() / 8);
        return {pixel[2], pixel[1], pixel[0]};
    }

    // Draws frames 40 ms apart until the condition holds on the frame read back; false when it
    // never does. A movie's reader or decode thread runs in real time, late on a loaded machine.
    bool DrawUntil(SceneNode& node, const std::string& name, const std::function<bool()>& condition)
    {
        for (const HangGuard guard; !guard.Expired();) {
            Draw(node, name);
            if (condition()) {
                return true;
            }
            // Both fake clocks move on together, one for the engine and one for the movie. The
            // short real sleep lets the movie's threads work between frames.
            clock.Advance(0.04);
            movieClock.Advance(0.04);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    gl_test::GlTestWindow screen;
    GuiRoot root;
    FakeGame game;
    movie_test::FakeMovieClock movieClock;
    movie_test::FakeSound track;
    movie_test::DecoderLog log;
    std::string movieBytes;
    Bitmap frame;
    std::unique_ptr<BooksPuzzle> books;
    std::unique_ptr<CameraPuzzle> camera;
    std::unique_ptr<ProspectusPuzzle> prospectus;
};

TEST_F(PuzzlesGlTest, TheLibraryIsBlackWhileTypingAndShowsTheAnswerMovieOnceFound)
{
    ParseContent(R"(<content><library><author book="book_1" star="1" movie="smith.kmv" name="Smith"/></library></content>)");
    data.Write("level_00/Movie/Konyvtaros/smith.kmv", movieBytes);
    game.DeclareVariable("book_1", 0);
    // The player gets the fixture's fake track in place of the sound it is offered. The lambda
    // uses the fixture's log and clock, so the puzzle must be destroyed before them, which
    // TearDown sees to.
    books = std::make_unique<BooksPuzzle>([this](Sound*, const bool halfHeight) {
        return std::make_unique<MoviePlayer>(&track, halfHeight, std::make_unique<movie_test::FakeVideoDecoder>(log),
                                             movieClock);
    });
    LoadNode(*books, "library", R"(<node type="puzzle_books"/>)");
    ASSERT_TRUE(books->Enter());
    ASSERT_NO_FATAL_FAILURE(Draw(*books, "books_start.bmp"));
    ASSERT_EQ(books->CurrentState(), BooksPuzzle::State::Typing);
    const Colour start = At(400, 300);
    EXPECT_LT(start.r + start.g + start.b, 30);
    // The name is typed one character per command; the last letter completes it and moves the
    // state from Typing to Found.
    for (const char c : std::string("Smith")) {
        books->OnCommand(BooksPuzzle::kTypewriterId, c);
    }
    ASSERT_EQ(books->CurrentState(), BooksPuzzle::State::Found);
    EXPECT_TRUE(DrawUntil(*books, "books_solved.bmp", [this] { return IsMovieRed(At(400, 300)); }));
    EXPECT_EQ(game.Variable("book_1"), 1);
}

TEST_F(PuzzlesGlTest, TheCameraShowsItsStillPictureThenThePlacesMovieOnTheTable)
{
    ParseContent(R"(<content><camera><place var="map_mill" label="Mill" movie="mill.kmv" agent_movie="mill_agent.kmv"/>)"
                 "</camera></content>");
    game.DeclareVariable("map_mill", 1);
    // With agent_location at 0 the plain movie is expected, and mill.kmv is the one movie file
    // this test writes.
    game.DeclareVariable("agent_location", 0);
    data.Write("Level_00/Movie/Camera/mill.kmv", movieBytes);
    data.Write("level_00/camera/camera_allokep_512.tga", GreenTga(512));
    // The mask has the movie's own size, 32 x 16 at 24 bits, and is white throughout, so it hides
    // no part of the picture. Filling pitch times height covers any row padding too.
    Bitmap mask(32, 16, 24);
    std::memset(mask.Pixels(), 0xFF, static_cast<std::size_t>(mask.Pitch()) * 16);
    data.Write("level_00/camera/camera_maszk.bmp", EncodedBmp(mask));
    camera = std::make_unique<CameraPuzzle>([this] {
        return std::make_unique<MovieTexture>(std::make_unique<movie_test::FakeVideoDecoder>(log), movieClock);
    });
    LoadNode(*camera, "camera", R"(<node type="puzzle_camera"/>)");
    ASSERT_TRUE(camera->Enter());
    ASSERT_NO_FATAL_FAILURE(Draw(*camera, "camera_start.bmp"));
    // This point lies on the table and shows the still's green, while the corner stays at the
    // black of the clear. The same point must turn movie red later.
    const Colour table = At(400, 360);
    EXPECT_GT(table.g, 150);
    EXPECT_LT(table.r, 60);
    const Colour corner = At(5, 5);
    EXPECT_LT(corner.r + corner.g + corner.b, 30);
    camera->OnMenuSelect("adventure", 1);
    ASSERT_TRUE(camera->IsMovieOpen());
    EXPECT_TRUE(DrawUntil(*camera, "camera_solved.bmp", [this] { return IsMovieRed(At(400, 360)); }));
}

TEST_F(PuzzlesGlTest, TheProspectusDrawsTheTwoAnswerLinesInRedOnceSolved)
{
    ParseContent(R"(<content><prospectus answer="2,3 10,3 20,1 20,12" clues="look_map look_stamp"/></content>)");
    for (const char* clue : {"look_typewriter", "look_old_cards", "take_naplo", "look_map", "look_stamp"}) {
        game.DeclareVariable(clue, 1);
    }
    game.DeclareVariable("prospektus_ready", 0);
    prospectus = std::make_unique<ProspectusPuzzle>();
    LoadNode(*prospectus, "prospectus", R"(<node type="puzzle_prosi"/>)");
    ASSERT_TRUE(prospectus->Enter());
    prospectus->OnCommand(2, 0);
    ASSERT_NO_FATAL_FAILURE(Draw(*prospectus, "prosi_start.bmp"));
    // Searches a 5 x 5 pixel square, so a thin line may lie up to two pixels from the expected
    // spot.
    const auto redAround = [this](const int x, const int y) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const Colour colour = At(x + dx, y + dy);
                if (colour.r > 200 && colour.g < 50 && colour.b < 50) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(redAround(140, 139));
    // Clicks the four answer cells in the order the content lists them. Press and release each get
    // their own Update, since a button that went down and up between two updates would not be seen
    // as held in either.
    for (const GridCell cell : {GridCell {2, 3}, GridCell {10, 3}, GridCell {20, 1}, GridCell {20, 12}}) {
        f32 x = 0.0f;
        f32 y = 0.0f;
        ProspectusPuzzle::CellCentre(cell, x, y);
        input.MoveTo(static_cast<i32>(x), static_cast<i32>(y));
        input.SetButton(1, true);
        prospectus->Update();
        input.SetButton(1, false);
        prospectus->Update();
    }
    ASSERT_EQ(game.Variable("prospektus_ready"), 0);
    // The fourth cell completes the answer and leaves the puzzle inactive.
    ASSERT_FALSE(prospectus->IsActive());
    // Takes the pointer away from the probed points before the solved frame is drawn.
    input.MoveTo(0, 0);
    ASSERT_NO_FATAL_FAILURE(Draw(*prospectus, "prosi_solved.bmp"));
    EXPECT_TRUE(redAround(140, 139));  // along row 3 between columns 2 and 10
    EXPECT_TRUE(redAround(323, 180));  // down column 20 between rows 1 and 12
    // Off both lines, so the red is confined to them and does not fill the page.
    EXPECT_FALSE(redAround(500, 180));
}

}  // namespace
