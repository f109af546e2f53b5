/*
 * Draws one page with the game's own controls through the real renderer and samples the finished
 * frame. WriteData supplies the pictures and the page's XML; the test loads fonts, then the page,
 * shows it, and puts the controls into their states by messages and pointer calls before a single
 * DrawFrame. Messages carry pointers as integers, so the objects behind them are kept alive until
 * the frame is drawn. Text is checked by counting pixels, pictures by single points.
 */
#include "graphics/TiledImage.h"
#include "gui/FontTable.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiAInvSlot.h"
#include "gui/GuiAPin.h"
#include "gui/GuiAScroll.h"
#include "gui/GuiASlot.h"
#include "gui/GuiAStatic.h"
#include "gui/GuiHandler.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "gui/GuiStaticText.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace gui_test;

class NumberedHandler : public IGuiHandler {
public:
    i32 IdOf(const char* name) override { return std::atoi(name); }
};

u32 Thumbnail(const i32 x, const i32 y)
{
    // For the 120 x 68 bitmap the products stay within a byte: 119 * 2 is 238 and 67 * 3 is 201,
    // so no channel spills into the next.
    return static_cast<u32>(x * 2) << 16 | static_cast<u32>(y * 3) << 8 | 0x60;
}

u32 Bordered(const i32 w, const i32 h, const u32 inside, const u32 border, const i32 x, const i32 y)
{
    // A border of 2 pixels on each side; with equal colours, as for red.kim and green.kim, the
    // picture is solid.
    return x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? border : inside;
}

class GameControlsGlTest : public gl_test::WrittenGuiGlTest {
protected:
    // Every texture goes before the renderer.
    void TearDown() override
    {
        // The page goes before the item, because its inventory slot was given the item's address.
        page.reset();
        item.reset();
        gl_test::WrittenGuiGlTest::TearDown();
    }

    void WriteData() const override
    {
        ASSERT_NO_FATAL_FAILURE(WriteFont());
        Write("fonts\\fonts.xml", RepeatedFontList(8, "sans.kfn"));
        const auto picture = [](const i32 w, const i32 h, const u32 inside, const u32 border) {
            // The inner function captures by value, so it carries its own copies of the size and
            // colours.
            return KimBytesOf(PaintedBitmap(
                w, h, [=](const i32 x, const i32 y) { return Bordered(w, h, inside, border, x, y); }));
        };
        Write("screens\\bar.kim", picture(200, 12, 0xC83C28, 0x501810));
        Write("screens\\knob.kim", picture(16, 16, 0xE0E0E0, 0x404040));
        Write("screens\\frame.kim", picture(156, 60, 0x3C78DC, 0x14285A));
        Write("screens\\on.kim", picture(32, 32, 0x28C850, 0x104018));
        Write("screens\\off.kim", picture(32, 32, 0x808080, 0x303030));
        Write("screens\\red.kim", picture(64, 64, 0xFF0000, 0xFF0000));
        Write("screens\\green.kim", picture(64, 64, 0x00FF00, 0x00FF00));
        Write("screens\\scroll.kim", picture(16, 56, 0xB0A070, 0x504020));
        Write("screens\\controls.xml",
              "<page pos=\"0,0\" size=\"800,600\">"
              "<plane id=\"1\" pos=\"0,0\" size=\"800,600\"><color rgba=\"30,50,80,255\"/></plane>"
              "<statictext id=\"2\" pos=\"40,30\" size=\"320,120\"><properties word_wrap=\"true\" align=\"center\" "
              "rgba=\"255,230,120,255\" text=\"A static text wraps its words over the lines of its box, centred."
              "\nA line feed starts a new line.\"/></statictext>"
              "<statictext id=\"3\" pos=\"430,40\" size=\"300,40\"><properties text=\"Turned by twenty degrees\" "
              "rotate=\"20\"/></statictext>"
              "<ascroll id=\"4\" pos=\"40,200\"><image slider=\"knob.kim\" stripe=\"bar.kim\"/>"
              "<properties min=\"0\" max=\"64\" pos=\"32\"/></ascroll>"
              "<aslot id=\"5\" pos=\"40,260\" size=\"160,150\"><image src=\"frame.kim\"/></aslot>"
              "<ainvslot id=\"6\" pos=\"300,260\" size=\"48,48\"/>"
              "<apin id=\"7\" pos=\"520,200\"><image on=\"on.kim\" off=\"off.kim\"/></apin>"
              "<astatic id=\"8\" pos=\"600,200\"><images><image src=\"red.kim\"/><image src=\"green.kim\"/>"
              "</images></astatic>"
              "<adialogue id=\"9\" pos=\"40,460\" size=\"420,60\"/>"
              "</page>");
    }

    std::unique_ptr<TiledImage> item;
    NumberedHandler* handler = new NumberedHandler();
    std::unique_ptr<GuiScreen> page;
};

TEST_F(GameControlsGlTest, TheGameControlsOnOnePage)
{
    FakeClock clock;
    root->SetViewport(0, 0, 800, 600, nullptr);
    ASSERT_TRUE(root->LoadFonts("fonts\\fonts.xml"));
    page = std::make_unique<GuiScreen>(*handler);
    ASSERT_TRUE(page->LoadFromFile("screens\\controls.xml"));
    // Shown before the messages below: a slot, an inventory slot and a pin lose their state when
    // their page is hidden and shown again.
    page->Show();

    const Bitmap thumbnail = PaintedBitmap(120, 68, Thumbnail);
    const SlotContents contents{"Saved game 3", "Level 1, the hall", "12 May, 14:05", &thumbnail};
    page->SendMessage(5, kASlotSetContents, 0, reinterpret_cast<intptr_t>(&contents));
    // Called on the control itself, which leaves the page's pointer free to hover the inventory
    // slot further down.
    page->ControlById(5)->OnMouseEnter();

    item = std::make_unique<TiledImage>();
    ASSERT_TRUE(item->Create(48, 48, false));
    // The image may consist of several tiles, so the pattern is painted tile by tile at each
    // bitmap's own size, and uploaded once they are filled.
    for (i32 tile = 0; tile < item->TileCount(); ++tile) {
        Bitmap& bitmap = item->TileBitmap(tile);
        bitmap = PaintedBitmap(bitmap.Width(), bitmap.Height(), [](const i32 x, const i32 y) {
            return (x / 8 + y / 8) % 2 != 0 ? 0xD4AF37u : 0x6B4F10u;
        });
    }
    item->Upload(true);
    page->SendMessage(6, kAInvSlotSetItem, 0, reinterpret_cast<intptr_t>(item.get()));
    page->SendMessage(6, kAInvSlotSetName, 0, reinterpret_cast<intptr_t>("Brass key"));
    page->OnMouseMove(320, 280);

    page->SendMessage(7, kAPinSetState, 1, 0);
    // Picture 1 is shown at once, then a fade to picture 2 starts. The clock moves by hand, so the
    // half second is exact however long the drawing takes.
    page->SendMessage(8, kAStaticShowPicture, 0, 1);
    page->SendMessage(8, kAStaticShowPicture, 1, 2);
    clock.Advance(0.5);

    const char* const choices[] = {"I know nothing about it.", "Who gave you the key?", "Let us look at the map.",
                                   "Goodbye."};
    page->SendMessage(9, kADialogueSetChoices, 4, reinterpret_cast<intptr_t>(choices));
    // The point counts from the control's corner: as a screen position, 20,25 would lie outside
    // the dialogue, which starts at 40,460.
    page->ControlById(9)->OnMouseMove(20, 25);

    ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { page->Draw(); }, "gui", "game_controls.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);

    // The bar filled up to half, the knob under it.
    EXPECT_TRUE(render_test::Near(screen.At(90, 206), {0xC8, 0x3C, 0x28}, 8));
    // 32 of 64 fills 100 of the bar's 200 pixels, x 40 to 139, so x 180 still shows the
    // background.
    EXPECT_TRUE(render_test::Near(screen.At(180, 206), {30, 50, 80}, 3));
    // The knob is centred at 40 + 100, and y 221 is below the 12 rows of the bar, which would
    // otherwise cover it.
    EXPECT_TRUE(render_test::Near(screen.At(140, 221), {0xE0, 0xE0, 0xE0}, 8));
    // The slot's thumbnail is the bitmap itself; the frame shows while highlighted.
    EXPECT_TRUE(render_test::Near(screen.At(42 + 30, 262 + 20), {60, 60, 0x60}, 2));
    // Below the 68 rows of the thumbnail and near the frame's right side, clear of the centred
    // text.
    EXPECT_TRUE(render_test::Near(screen.At(192, 370), {0x3C, 0x78, 0xDC}, 8));
    // The pin is on; the sequence is half way from red to green.
    EXPECT_TRUE(render_test::Near(screen.At(536, 216), {0x28, 0xC8, 0x50}, 8));
    // Green at alpha 127 over opaque red leaves 128 of red and 127 of green.
    EXPECT_TRUE(render_test::Near(screen.At(632, 232), {128, 127, 0}, 6));
    // The inventory slot's name box at the mouse, over the background.
    EXPECT_TRUE(render_test::Near(screen.At(338, 315), {15, 25, 40}, 3));
    // Letter edges are blended, so pixels are counted rather than sampled. The two counts cannot
    // share a pixel: one needs blue below 140, the other above 200.
    i32 highlighted = 0;
    i32 white = 0;
    for (i32 y = 460; y < 520; ++y) {
        for (i32 x = 40; x < 440; ++x) {
            const render_test::Rgb pixel = screen.At(x, y);
            highlighted += pixel.r > 200 && pixel.g > 180 && pixel.b < 140 ? 1 : 0;
            white += pixel.r > 200 && pixel.g > 200 && pixel.b > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(highlighted, 40);
    EXPECT_GT(white, 40);
}

}  // namespace
