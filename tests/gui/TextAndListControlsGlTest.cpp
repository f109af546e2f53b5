/*
 * Draws whole pages of GUI controls through GL and samples the finished frame at chosen pixels.
 * WriteData writes a font, flat-coloured images, a mask set and page markup; OpenPage then loads
 * the fonts, builds the page around a NumberedHandler and shows it. Each test feeds the controls
 * messages and mouse or key input, draws one frame and compares colours. Since an image has one
 * inner colour, a sampled colour tells which icon, key or book page was drawn there. Positions in
 * the markup and the sample points belong together, so moving a control means moving its samples.
 */
#include "graphics/JpegCodec.h"
#include "gui/GuiABoardList.h"
#include "gui/GuiABook.h"
#include "gui/GuiAEdit.h"
#include "gui/GuiATopList.h"
#include "gui/GuiATrans.h"
#include "gui/GuiAWriter.h"
#include "gui/GuiEdit.h"
#include "gui/GuiHandler.h"
#include "gui/GuiListBox.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "gui/GuiTextBox.h"
#include "gui/TransData.h"
#include "platform/DataBuffer.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gui_test;

class NumberedHandler : public IGuiHandler {
public:
    // atoi gives 0 for a name that does not start with a number, so names meant to be told apart
    // have to be numeric.
    i32 IdOf(const char* name) override { return std::atoi(name); }
};

// The frame is two pixels wide on each side: for an 18 by 14 picture, columns 0, 1, 16 and 17 and
// rows 0, 1, 12 and 13 take the border colour. Samples have to stay clear of it.
u32 Bordered(const i32 w, const i32 h, const u32 inside, const u32 border, const i32 x, const i32 y)
{
    return x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? border : inside;
}

std::string Picture(const i32 w, const i32 h, const u32 inside, const u32 border)
{
    return KimBytesOf(
        PaintedBitmap(w, h, [=](const i32 x, const i32 y) { return Bordered(w, h, inside, border, x, y); }));
}

std::string Jpeg(const Bitmap& picture)
{
    DataBuffer coded;
    // An ASSERT needs a function returning void, so a failed encoding is recorded here and the
    // bytes are returned regardless.
    EXPECT_TRUE(JpegCodec().Encode(coded, picture));
    return {reinterpret_cast<const char*>(coded.Data()), coded.Size()};
}

// The last argument is pasted in as raw attribute text, so the caller supplies complete
// name="value" pairs.
std::string ScrollBar(const std::string& pos, const std::string& size, const std::string& properties)
{
    return "<scroll id=\"1\" pos=\"" + pos + "\" size=\"" + size +
           "\"><up src=\"up.kim\" height=\"14\"/><down src=\"down.kim\" height=\"14\"/><properties " + properties +
           "/></scroll>";
}

class TextAndListControlsGlTest : public gl_test::WrittenGuiGlTest {
protected:
    void TearDown() override
    {
        // The page goes before the base fixture is taken down. Left to the member's own
        // destructor, it would outlive everything the base TearDown ends.
        page.reset();
        gl_test::WrittenGuiGlTest::TearDown();
    }

    void WriteData() const override
    {
        // The extra character is the UTF-8 form of o double acute, which the first test types as
        // the code page 1250 byte 0xF5.
        ASSERT_NO_FATAL_FAILURE(WriteFont("\xC5\x91"));
        Write("fonts\\fonts.xml", RepeatedFontList(8, "sans.kfn"));
        Write("screens\\up.kim", Picture(18, 14, 0x808890, 0x303438));
        Write("screens\\down.kim", Picture(18, 14, 0x808890, 0x303438));
        Write("system\\writer\\typewriter.kim", Picture(300, 210, 0x505050, 0x202020));
        // One colour over the whole image means that a pressed key shows it whichever part of the
        // image its look is cut from.
        Write("system\\writer\\buttons.jpg", Jpeg(SolidBitmap(256, 256, 0x30C060)));
        // One colour for each icon column, in column order: index 0 is the star checked at x 200
        // and index 4 the join icon checked at x 360.
        const u32 iconColours[kBoardColumns] = {0xE0C040, 0x40A0E0, 0xA060E0, 0xE06040, 0x60E080};
        for (i32 column = 0; column < kBoardColumns; ++column) {
            for (i32 index = 0; index < BoardIcons[column].count; ++index) {
                // All icons of a column share its colour, so the samples identify the column and
                // not the icon chosen within it.
                Write(std::string("screens\\") + BoardIcons[column].files[index],
                      Picture(28, 24, iconColours[column], 0x101010));
            }
        }
        Write("screens\\page1.kim", Picture(800, 600, 0xD8C8A0, 0x403020));
        Write("screens\\page2.kim", Picture(800, 600, 0xC8D8A0, 0x403020));
        std::vector<u8> masks;
        // One white mask with id 1 at (40, 420), 200 by 60, so it covers x 40 to 239 and y 420 to
        // 479. Both tests put the mouse at (120, 440) and sample (60, 430), which lie inside. The
        // inner lambda turns the string from Jpeg into the byte vector the entry holds.
        EXPECT_TRUE(SerializeMaskSet({{1, 40, 420, [] {
                                           const std::string bytes = Jpeg(SolidBitmap(200, 60, 0xFFFFFF));
                                           return std::vector<u8>(bytes.begin(), bytes.end());
                                       }()}},
                                     masks));
        Write("screens\\sign.ksm", AsString(masks));
        Write("screens\\sign_en.xml", "<texts><subtitle id=\"1\" text=\"The translation of the sign^on two "
                                      "lines\"/></texts>");
        Write("screens\\controls.xml",
              "<page pos=\"0,0\" size=\"800,600\">"
              "<plane id=\"2\" pos=\"0,0\" size=\"800,600\"><color rgba=\"30,50,80,255\"/></plane>"
              "<edit id=\"3\" pos=\"40,30\" size=\"220,24\"><properties rgba=\"255,255,200,255\"/></edit>"
              "<aedit id=\"4\" pos=\"40,70\" size=\"160,24\"><properties len=\"6\" upper=\"true\"/></aedit>"
              "<listbox id=\"5\" pos=\"40,110\" size=\"240,100\"><properties roww=\"200\" rowh=\"24\"/>" +
                  ScrollBar("220,0", "20,100", "rgba=\"200,60,60,255\"") +
                  "</listbox>"
                  "<textbox id=\"6\" pos=\"300,30\" size=\"280,120\"><fonts><font id=\"0\"/>"
                  "<font id=\"0\" rgba=\"255,200,80,255\"/></fonts><properties roww=\"250\" rowh=\"24\"/>" +
                  ScrollBar("260,0", "20,120", "rgba=\"60,200,60,255\"") +
                  "</textbox>"
                  "<scroll id=\"7\" pos=\"620,30\" size=\"20,200\"><up src=\"up.kim\" height=\"14\"/>"
                  "<down src=\"down.kim\" height=\"14\"/><properties min=\"0\" max=\"100\" pos=\"45\" size=\"10\" "
                  "rgba=\"220,220,60,255\"/></scroll>"
                  "<atoplist id=\"8\" pos=\"300,170\" size=\"280,72\"><properties namew=\"170\" rowh=\"24\" "
                  "mark=\"255,120,120,255\"/></atoplist>"
                  "<aboardlist id=\"9\" pos=\"40,250\" size=\"560,60\"><text roww=\"180\" rowh=\"30\"/>"
                  "<image x=\"200\"/><image x=\"240\"/><image x=\"280\"/><image x=\"320\"/><image x=\"360\"/>"
                  "</aboardlist>"
                  "<atrans id=\"10\" pos=\"0,0\" size=\"800,600\"><mask name=\"sign\"/></atrans>"
                  "<awriter id=\"11\" pos=\"480,370\"/>"
                  "</page>");
        Write("screens\\book.xml",
              "<page pos=\"0,0\" size=\"800,600\"><abook id=\"1\" pos=\"0,0\"><turn_left pos=\"0,500\" "
              "size=\"100,100\"/><turn_right pos=\"700,500\" size=\"100,100\"/><pages><page src=\"page1.kim\"/>"
              "<page src=\"page2.kim\" mask=\"sign\"/></pages></abook></page>");
    }

    // The ASSERTs only leave this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise
    // a test would go on with a page that is null or not loaded.
    void OpenPage(const char* const file)
    {
        root->SetViewport(0, 0, 800, 600, nullptr);
        ASSERT_TRUE(root->LoadFonts("fonts\\fonts.xml"));
        page = std::make_unique<GuiScreen>(*handler);
        ASSERT_TRUE(page->LoadFromFile(file));
        page->Show();
    }

    NumberedHandler* handler = new NumberedHandler();
    std::unique_ptr<GuiScreen> page;
};

TEST_F(TextAndListControlsGlTest, TheTextAndListControlsOnOnePage)
{
    FakeClock clock;
    ASSERT_NO_FATAL_FAILURE(OpenPage("screens\\controls.xml"));
    for (const char ch : std::string("Caldrevin \xF5")) {
        // The cast keeps 0xF5 at 245; where char is signed, passing it directly would give a
        // negative code.
        page->OnChar(static_cast<u8>(ch));
    }
    page->OnKey(kEditKeyLeft);
    page->SendMessage(4, kAEditSetText, 0, reinterpret_cast<intptr_t>("code"));
    const char* const rows[] = {"The hall", "The library", "The tower (locked)", "The garden", "The cellar"};
    for (i32 index = 0; index < 5; ++index) {
        page->SendMessage(5, kListBoxAddRow, index, reinterpret_cast<intptr_t>(rows[index]));
    }
    // Row 2, counted from zero, is the tower.
    page->SendMessage(5, kListBoxDisableRow, 2, 1);
    page->SendMessage(6, kTextBoxAppend, 0,
                      reinterpret_cast<intptr_t>("A text box wraps its paragraphs into rows of one line."));
    page->SendMessage(6, kTextBoxAppend, 1, reinterpret_cast<intptr_t>("Each paragraph keeps its own style."));
    const TopListEntry first{0, 1250, "Anna"};
    const TopListEntry second{1, 980, "The player"};
    page->SendMessage(8, kATopListSetRank, 1, reinterpret_cast<intptr_t>(&first));
    page->SendMessage(8, kATopListSetRank, 3, reinterpret_cast<intptr_t>(&second));
    const BoardListEntry board{"Evening board", 4, 1, 3, 1, kBoardJoinEnabled};
    page->SendMessage(9, kABoardListAdd, 77, reinterpret_cast<intptr_t>(&board));
    page->SendMessage(10, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("en"));
    // These calls go straight to the controls and bypass the page's routing. The typewriter takes
    // coordinates relative to itself, so (30, 70) is its "a" key although it stands at (480, 370).
    // No release follows, which keeps the key down for the frame.
    page->ControlById(10)->OnMouseMove(120, 440);
    page->ControlById(11)->OnMouseDown(30, 70);

    ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { page->Draw(); }, "controls", "text_and_lists.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);

    // The list box's thumb covers the part of its track that the three rows of five show.
    EXPECT_TRUE(render_test::Near(screen.At(270, 190), {200, 60, 60}, 6));
    // The bar spans x 260 to 280, and its up button ends at 110 + 14 = 124. At 128 the track is
    // bare and the plane's colour shows, so the thumb sits lower down.
    EXPECT_TRUE(render_test::Near(screen.At(270, 128), {30, 50, 80}, 4));
    // The lone bar's thumb sits near the middle of its track.
    EXPECT_TRUE(render_test::Near(screen.At(630, 130), {220, 220, 60}, 6));
    // The track runs from 44 to 216 between the buttons, with its middle at 130. Position 45 with
    // size 10 out of 100 centres the thumb there, which leaves 60 uncovered.
    EXPECT_TRUE(render_test::Near(screen.At(630, 60), {30, 50, 80}, 4));
    // The board row's star icon and its join icon.
    EXPECT_TRUE(render_test::Near(screen.At(40 + 200 + 14, 250 + 2 + 12), {0xE0, 0xC0, 0x40}, 10));
    // The sum is list corner, image offset, then half of the 28 by 24 icon, with a two-pixel inset
    // from the row's top.
    EXPECT_TRUE(render_test::Near(screen.At(40 + 360 + 14, 250 + 2 + 12), {0x60, 0xE0, 0x80}, 10));
    // The overlay brightens its region additively.
    EXPECT_TRUE(render_test::Near(screen.At(60, 430), {56, 76, 106}, 4));
    // The typewriter with the pressed "a" key.
    EXPECT_TRUE(render_test::Near(screen.At(480 + 150, 370 + 20), {0x50, 0x50, 0x50}, 8));
    // The "a" key starts at (22, 60) and measures 42 by 29, so this point is close to its middle.
    EXPECT_TRUE(render_test::Near(screen.At(480 + 22 + 20, 370 + 60 + 14), {0x30, 0xC0, 0x60}, 10));
    // Some text in the fields and rows.
    i32 bright = 0;
    for (i32 y = 30; y < 54; ++y) {
        for (i32 x = 40; x < 260; ++x) {
            const render_test::Rgb pixel = screen.At(x, y);
            // The plane is (30, 50, 80), so only the field's pale text and caret can pass both
            // limits within its rectangle.
            bright += pixel.r > 200 && pixel.g > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 60);
}

TEST_F(TextAndListControlsGlTest, ABookPageWithItsTranslation)
{
    FakeClock clock;
    ASSERT_NO_FATAL_FAILURE(OpenPage("screens\\book.xml"));
    page->SendMessage(1, kABookSetLanguage, 0, reinterpret_cast<intptr_t>("en"));
    // The point lies in the turn_right area, x 700 to 800 and y 500 to 600. Move, press and
    // release together turn the page.
    page->OnMouseMove(750, 550);
    page->OnMouseDown(1, 750, 550);
    page->OnMouseUp(750, 550);
    // Pages count from zero, so 1 is page2.kim, the one with the mask. The samples below mean
    // nothing on another page, hence the ASSERT.
    ASSERT_EQ(dynamic_cast<GuiABook*>(page->ControlById(1))->CurrentPage(), 1);
    page->OnMouseMove(120, 440);
    ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { page->Draw(); }, "controls", "book.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);
    EXPECT_TRUE(render_test::Near(screen.At(400, 200), {0xC8, 0xD8, 0xA0}, 8));
    // The overlay adds 26 to each channel, as on the controls page where 30, 50, 80 became 56, 76,
    // 106. The sums here are 226, 242 and 186, so no channel clips at 255.
    EXPECT_TRUE(render_test::Near(screen.At(60, 430), {0xC8 + 26, 0xD8 + 26, 0xA0 + 26}, 8));
}

}  // namespace
