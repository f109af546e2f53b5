/*
 * Runs the secret note and piano puzzles with rendering and checks the colours of single pixels in
 * the frames they draw. The fixture writes the fonts and a mark picture as data files; Load points
 * the engine's globals at the test objects, builds a puzzle from XML text and enters it; Draw
 * keeps the rendered frame in screen. The tests drive the node by clicks or commands and learn
 * that it is solved from a variable set by the page's puzzle_ready function. Load has to come
 * before Draw or Click, and Draw before a pixel is read.
 */
#include "game/LevelContent.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "puzzles/PianoPuzzle.h"
#include "puzzles/PuzzleFactory.h"
#include "puzzles/SecretPuzzle.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeScene.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace gui_test;

constexpr render_test::Rgb kPaper = {230, 220, 190};
// The same colour as the 0xC82828 given to mark.kim in WriteData (0xC8 is 200, 0x28 is 40), so the
// two must change together.
constexpr render_test::Rgb kMark = {200, 40, 40};
constexpr render_test::Rgb kKey = {250, 250, 250};
constexpr render_test::Rgb kPressed = {90, 120, 200};

std::string Plane(const int id, const int x, const int y, const int w, const int h, const render_test::Rgb& rgb)
{
    return "<plane id=\"" + std::to_string(id) + "\" pos=\"" + std::to_string(x) + "," + std::to_string(y) +
           "\" size=\"" + std::to_string(w) + "," + std::to_string(h) + "\"><color rgba=\"" + std::to_string(rgb.r) +
           "," + std::to_string(rgb.g) + "," + std::to_string(rgb.b) + ",255\"/></plane>";
}

// The puzzles drawn over a page of planes, their font 6 made from DejaVu Sans.
class SecretAndPianoGlTest : public gl_test::WrittenGuiGlTest {
protected:
    void WriteData() const override
    {
        ASSERT_NO_FATAL_FAILURE(WriteFont());
        // Eight entries reach as far as font 6, the three of few.xml do not; Load picks the list
        // through its fonts argument.
        Write("fonts\\fonts.xml", RepeatedFontList(8, "sans.kfn"));
        Write("fonts\\few.xml", RepeatedFontList(3, "sans.kfn"));
        Write("nodes\\secret\\mark.kim", KimBytes(16, 16, 0xC82828));
    }

    // The node is unloaded and destroyed while the globals still point to live objects. Only then
    // are they cleared, because game and settings are members that die with the fixture.
    void TearDown() override
    {
        if (node != nullptr) {
            node->Unload();
        }
        node.reset();
        SceneNode::DeletePending();
        g_levelContent.Clear();
        g_settings = nullptr;
        g_inputDevice = nullptr;
        g_game = nullptr;
        gl_test::WrittenGuiGlTest::TearDown();
    }

    // The globals, the viewport and the fonts are in place before the puzzle is created, loaded
    // and entered. A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void Load(const std::string& key, const std::string& children, const char* const fonts = "fonts\\fonts.xml")
    {
        g_game = &game;
        g_inputDevice = &input;
        g_settings = &settings;
        // Makes the puzzle take its note from the "en" attribute that SetContent supplies.
        CopyBounded(settings.language, "en");
        root->SetViewport(0, 0, 800, 600, &input);
        ASSERT_TRUE(root->LoadFonts(fonts));
        node.reset(static_cast<StandNode*>(CreatePuzzle(key.c_str())));
        ASSERT_NE(node, nullptr);
        TiXmlDocument document;
        document.Parse(("<node type=\"puzzle_" + key + "\">" + children + "</node>").c_str());
        node->SetName(key.c_str());
        // For the key "secret" this is nodes\secret\, the folder where WriteData put mark.kim.
        node->SetDirFromPath(("nodes\\" + key + "\\").c_str());
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
        ASSERT_TRUE(node->Load(document.RootElement()));
        ASSERT_TRUE(node->Enter());
    }

    static void SetContent(const std::string& element)
    {
        TiXmlDocument document;
        document.Parse(("<content>" + element + "</content>").c_str());
        g_levelContent.Parse(document.RootElement());
    }

    // Replaces the picture in screen, which DarkPixels and the pixel checks read; without a new
    // Draw they would still see the earlier frame.
    void Draw(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(DrawFrame([this] { node->Render(); }, "puzzles", name));
        screen = render_test::PictureOf(frame);
    }

    // Pixels of the rectangle darker than half the paper.
    int DarkPixels(const int left, const int top, const int right, const int bottom) const
    {
        int dark = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const render_test::Rgb pixel = screen.At(x, y);
                // The paper's channels add up to 640, so 300 lies a little under half. The mark's
                // add up to 280 and would count as dark too, so the rectangle has to stay clear of
                // marked symbols.
                dark += pixel.r + pixel.g + pixel.b < 300 ? 1 : 0;
            }
        }
        return dark;
    }

    // Three updates at one place: button up, down, up. The first makes the press a new one, the
    // last leaves the button released for the next click.
    void Click(const int x, const int y)
    {
        for (const bool down : {false, true, false}) {
            input.MoveTo(x, y);
            input.SetButton(1, down);
            node->Update();
        }
    }

    FakeClock clock;
    FakeGame game;
    FakeScene scene;
    Settings settings;
    std::unique_ptr<StandNode> node;
    render_test::Picture screen;
};

// Nine different letters occur in the note, and both rows list them in the order G O T H E M L I
// D. A symbol and its own letter therefore share a column, at x 100 + 30 * index.
TEST_F(SecretAndPianoGlTest, TheSecretNoteAtItsStartAndSolved)
{
    game.DeclareVariable("solved", 0);
    SetContent(R"(<secret en="Go to the old mill."/>)");
    // Secret symbols on the row y 450, Latin letters on the row y 520, 30 pixels apart.
    std::string letters = "<letters><latin>";
    const std::string alphabet = "GOTHEM";
    for (std::size_t index = 0; index < alphabet.size(); ++index) {
        letters += '<';
        letters += alphabet[index];
        letters += " pos=\"" + std::to_string(100 + 30 * index) + ",520\"/>";
    }
    letters += "<L pos=\"280,520\"/><I pos=\"310,520\"/><D pos=\"340,520\"/></latin><secret>";
    const std::string secretAlphabet = "GOTHEMLID";
    for (std::size_t index = 0; index < secretAlphabet.size(); ++index) {
        letters += '<';
        letters += secretAlphabet[index];
        letters += " pos=\"" + std::to_string(100 + 30 * index) + ",450\"/>";
    }
    letters += "</secret></letters>";
    ASSERT_NO_FATAL_FAILURE(Load("secret", letters +
                                               "<layers><screen size=\"800,600\" transparent=\"true\">" +
                                               Plane(1, 0, 0, 800, 600, kPaper) + "</screen></layers>"
                                               R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="solved" val="1"/></function></functions>)"));
    ASSERT_NO_FATAL_FAILURE(Draw("secret_start.bmp"));
    EXPECT_TRUE(render_test::Near(screen.At(600, 100), kPaper, 3));
    // The count before decoding is the baseline for the solved note. The rectangle ends at y 260,
    // well above the symbols at 450, so marks cannot add to it.
    const int undecoded = DarkPixels(40, 170, 330, 260);
    EXPECT_GT(undecoded, 0) << "the underscores show";

    // Each secret symbol to the Latin letter of its own character; the last pair stays marked.
    for (std::size_t index = 0; index < secretAlphabet.size(); ++index) {
        Click(100 + 30 * static_cast<int>(index), 450);
        Click(100 + 30 * static_cast<int>(index), 520);
    }
    EXPECT_EQ(game.Variable("solved"), 1);
    ASSERT_NO_FATAL_FAILURE(Draw("secret_solved.bmp"));
    EXPECT_GT(DarkPixels(40, 170, 330, 260), undecoded + 100) << "letters take more ink than underscores";
    // D comes last, at index 8, so its column is 100 + 30 * 8 = 340.
    EXPECT_TRUE(render_test::Near(screen.At(340, 450), kMark, 8)) << "the mark on the selected symbol";
    EXPECT_TRUE(render_test::Near(screen.At(340, 520), kMark, 8)) << "the mark on its letter";
    // The symbols name no image here, so a place without the mark shows bare paper.
    EXPECT_TRUE(render_test::Near(screen.At(100, 450), kPaper, 3)) << "no mark on the others";
}

// With the three-entry font list the note leaves no dark pixel, yet pairing both symbols with
// their letters must still run puzzle_ready. A missing font may cost the text but not the
// solution.
TEST_F(SecretAndPianoGlTest, WithoutFontSixTheNoteIsNotDrawnAndThePuzzleStillPlays)
{
    game.DeclareVariable("solved", 0);
    SetContent(R"(<secret en="Go."/>)");
    ASSERT_NO_FATAL_FAILURE(Load("secret",
                                 R"(<letters><latin><G pos="100,520"/><O pos="130,520"/></latin>)"
                                 R"(<secret><G pos="100,450"/><O pos="130,450"/></secret></letters>)"
                                 "<layers><screen size=\"800,600\" transparent=\"true\">" +
                                     Plane(1, 0, 0, 800, 600, kPaper) + "</screen></layers>"
                                     R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="solved" val="1"/></function></functions>)",
                                 "fonts\\few.xml"));
    ASSERT_NO_FATAL_FAILURE(Draw("secret_no_font.bmp"));
    EXPECT_EQ(DarkPixels(40, 170, 330, 260), 0);
    for (const int x : {100, 130}) {
        Click(x, 450);
        Click(x, 520);
    }
    EXPECT_EQ(game.Variable("solved"), 1);
}

// Every key has two planes at one place, 101 to 108 at rest and 111 to 118 pressed. The pressed
// plane is written after the resting one, so the start picture also shows that the puzzle keeps it
// hidden.
TEST_F(SecretAndPianoGlTest, ThePianoAtItsStartAndWithAKeyDown)
{
    game.DeclareVariable("solved", 0);
    std::string page = "<layers><screen size=\"800,600\" transparent=\"true\">" + Plane(1, 0, 0, 800, 600, kPaper);
    for (int key = 0; key < 8; ++key) {
        page += Plane(101 + key, 100 + 70 * key, 300, 60, 200, kKey);
        page += Plane(111 + key, 100 + 70 * key, 300, 60, 200, kPressed);
    }
    page += "</screen></layers>";
    ASSERT_NO_FATAL_FAILURE(
        Load("piano", page + R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="solved" val="1"/></function></functions>)"));
    ASSERT_NO_FATAL_FAILURE(Draw("piano_start.bmp"));
    for (int key = 0; key < 8; ++key) {
        // The middle of a key: 30 right of and 100 below the corner of its 60 by 200 plane.
        EXPECT_TRUE(render_test::Near(screen.At(130 + 70 * key, 400), kKey, 3)) << "key " << key;
    }

    // Commands stand in for clicks on the resting planes. When the frame is drawn, key 2 was
    // struck 0.9 seconds ago and key 4 only 0.3, so key 4 alone is expected to look pressed of the
    // two sampled.
    for (const int key : {0, 2, 4}) {
        clock.Advance(0.6);
        node->Update();
        node->OnCommand(101 + key, 0);
    }
    clock.Advance(0.3);
    node->Update();
    EXPECT_EQ(game.Variable("solved"), 0) << "the piano itself checks no melody";
    ASSERT_NO_FATAL_FAILURE(Draw("piano_key_down.bmp"));
    EXPECT_TRUE(render_test::Near(screen.At(130 + 70 * 4, 400), kPressed, 3)) << "the last key is down";
    EXPECT_TRUE(render_test::Near(screen.At(130 + 70 * 2, 400), kKey, 3));
}

}  // namespace
