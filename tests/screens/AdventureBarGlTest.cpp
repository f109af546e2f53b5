/*
 * Draws the adventure screen's bar, drawer, item slots and subtitle with the GL renderer and
 * judges the picture by single pixels and by counts of bright ones. Small helpers write the layout
 * as XML, a GuiScreen loads it, and its AdventureHandler is driven by the same kinds of message
 * the game sends. DrawOverScene then paints a plain colour, draws the page over it and reads the
 * frame back. The coordinates in the tests follow from the positions in AdventureScreen, so a
 * control moved there needs its checks moved too. A test makes its FakeClock before the page is
 * shown.
 */
#include "screens/AdventureHandler.h"

#include "game/AdventureMessage.h"
#include "game/ItemTable.h"
#include "graphics/TiledImage.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/Text.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace {

using namespace gui_test;

// Colours are 0xRRGGBB without alpha. The pixel checks repeat them byte by byte, so a change here
// has to be made there as well.
constexpr u32 kSceneColour = 0x3C6E46;
constexpr u32 kBarColour = 0x281E14;
constexpr u32 kDrawerColour = 0x5A4632;

// The layout wants decimal channels, so the colour is taken apart by shifts: 0x281E14 becomes
// 40,30,20 with a fixed alpha of 255.
std::string Plane(const char* id, const char* pos, const char* size, const int group, const u32 rgb)
{
    return std::string("<plane id=\"") + id + "\" pos=\"" + pos + "\" size=\"" + size + "\" group=\"" +
           std::to_string(group) + "\"><color rgba=\"" + std::to_string(rgb >> 16) + "," +
           std::to_string((rgb >> 8) & 0xFF) + "," + std::to_string(rgb & 0xFF) + ",255\"/></plane>";
}

// Gives no size, only a position and a picture for the unpressed state.
std::string Button(const char* id, const int x, const int y, const char* picture, const int group)
{
    return std::string("<button id=\"") + id + "\" pos=\"" + std::to_string(x) + "," + std::to_string(y) +
           "\" group=\"" + std::to_string(group) + "\"><image type=\"up\" src=\"" + picture + "\"/></button>";
}

// The bar along the top, the drawer under it with seven slots, the subtitle panel at the bottom.
std::string AdventureScreen()
{
    std::string page = "<page pos=\"0,0\" size=\"800,600\" transparent=\"true\">";
    page += Plane("bar", "0,0", "800,44", 1, kBarColour);
    page += Button("menu", 8, 6, "button.kim", 1);
    page += Button("inventory", 48, 6, "button.kim", 1);
    page += Button("map", 88, 6, "button.kim", 1);
    page += Button("note", 128, 6, "button.kim", 1);
    page += Button("encyclopedia", 168, 6, "button.kim", 1);
    page += Plane("drawer", "180,44", "440,70", 3, kDrawerColour);
    page += Button("drawer_left", 186, 61, "arrow.kim", 3);
    page += Button("drawer_right", 590, 61, "arrow.kim", 3);
    // Slots are 48 wide and 54 apart: slot_1 starts at x 222, slot_2 at 276, slot_3 at 330. They
    // span y 55 to 103 inside a drawer of 44 to 114, which leaves bare drawer visible under them.
    for (int k = 0; k < 7; ++k) {
        page += "<ainvslot id=\"slot_" + std::to_string(k + 1) + "\" pos=\"" + std::to_string(222 + k * 54) +
                ",55\" size=\"48,48\" group=\"3\"/>";
    }
    page += Plane("subtitle_panel", "100,500", "600,80", 4, kBarColour);
    page += "<statictext id=\"subtitle\" pos=\"110,506\" size=\"580,70\" group=\"4\"><properties word_wrap=\"true\" "
            "align=\"center\"/></statictext>";
    page += "</page>";
    return page;
}

// Fills an icon with a checkerboard of 8-pixel squares, so a test can tell a picture from a flat
// colour and knows which of the two colours a pixel must have.
void PaintIcon(ItemImage& icon, const u32 light, const u32 dark)
{
    icon.image = std::make_unique<TiledImage>();
    ASSERT_TRUE(icon.image->Create(48, 48, false));
    // The image may be split into tiles, and x and y start at 0 again in each. The square at the
    // upper left is dark, its neighbours light.
    for (i32 tile = 0; tile < icon.image->TileCount(); ++tile) {
        Bitmap& bitmap = icon.image->TileBitmap(tile);
        bitmap = PaintedBitmap(bitmap.Width(), bitmap.Height(), [=](const i32 x, const i32 y) {
            return (x / 8 + y / 8) % 2 != 0 ? light : dark;
        });
    }
    // Painting changes the bitmaps in memory; the upload comes last so that the textures get the
    // finished pattern.
    icon.image->Upload(true);
}

class AdventureBarGlTest : public gl_test::WrittenGuiGlTest {
protected:
    void SetUp() override
    {
        gl_test::WrittenGuiGlTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it is
        // asked for here before the globals are pointed at this fixture.
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        g_game = &game;
        g_itemTable = &items;
    }

    // Every texture goes before the renderer.
    void TearDown() override
    {
        // The page goes first, while the game and item table its controls use are still reachable
        // through the globals.
        page.reset();
        g_itemTable = nullptr;
        g_game = nullptr;
        // The item table is a member and outlives TearDown, so its icons have to be let go by hand
        // before the base class closes the renderer.
        for (i32 index = 0; index < items.Count(); ++index) {
            items.At(index).icon.Release();
        }
        gl_test::WrittenGuiGlTest::TearDown();
    }

    // Supplies the fonts, button pictures and layout that ShowDrawerOfTwoItems loads by the same
    // paths.
    void WriteData() const override
    {
        ASSERT_NO_FATAL_FAILURE(WriteFont());
        Write("fonts\\fonts.xml", RepeatedFontList(8, "sans.kfn"));
        Write("screens\\button.kim", KimBytes(32, 32, 0xB4965A));
        Write("screens\\arrow.kim", KimBytes(24, 36, 0xD2C8A0));
        Write("screens\\adventure.xml", AdventureScreen());
    }

    // The lamp and the key in the first two slots of the open drawer; the handler is the page's.
    AdventureHandler* ShowDrawerOfTwoItems(const char* lampTip = "")
    {
        root->SetViewport(0, 0, 800, 600, nullptr);
        // Fonts come before the page, whose subtitle and item names need them.
        EXPECT_TRUE(root->LoadFonts("fonts\\fonts.xml"));
        TiXmlDocument document;
        document.Parse("<items><item name=\"lamp\" id=\"7\"/><item name=\"key\" id=\"5\"/></items>");
        items.Parse(document.RootElement());
        CopyBounded(items.FindItem("lamp")->tip, lampTip);
        PaintIcon(items.FindItem("lamp")->icon, 0xD4AF37, 0x6B4F10);
        PaintIcon(items.FindItem("key")->icon, 0x9AB4D2, 0x2A3C5A);
        // The order of adding decides the slots: the lamp takes slot_1 and the key slot_2.
        items.AddToInventory(items.FindItem("lamp"));
        items.AddToInventory(items.FindItem("key"));

        // The page takes the handler over, so the returned pointer is good until the page is reset
        // in TearDown.
        AdventureHandler* const handler = new AdventureHandler();
        page = std::make_unique<GuiScreen>(*handler);
        EXPECT_TRUE(page->LoadFromFile("screens\\adventure.xml"));
        EXPECT_TRUE(page->Show());
        // Leaves the drawer open at once, without a slide: the first test draws it at its place
        // with the clock standing still.
        handler->OnMessage(kMessageInventorySet, 1, 0);
        return handler;
    }

    // The page over a plain scene, drawn into the artifact.
    render_test::Picture DrawOverScene(const char* artifact)
    {
        DrawFrame(
            [&] {
                // The colour constants carry no alpha, so full opacity is added here. The scene is
                // drawn first and the transparent page over it.
                FillRect(0, 0, 800, 600, 0xFF000000 | kSceneColour);
                page->Draw();
            },
            "screens", artifact);
        return render_test::PictureOf(frame);
    }

    // Declared before the page, so these two are still there whenever the page is destroyed.
    FakeGame game;
    ItemTable items;
    std::unique_ptr<GuiScreen> page;
};

TEST_F(AdventureBarGlTest, DrawerOpenOverAScene)
{
    FakeClock clock;
    AdventureHandler* const handler = ShowDrawerOfTwoItems();
    handler->OnMessage(kMessageSubtitlePanel, 1, 0);
    // A text message carries its string as a pointer in the integer parameter.
    handler->OnMessage(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("The lamp is lit. Where does this key fit?"));
    page->UpdateHandler();
    const render_test::Picture screen = DrawOverScene("adventure_bar.bmp");
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(render_test::Near(screen.At(400, 300), {0x3C, 0x6E, 0x46}, 3)) << "the scene shows through";
    EXPECT_TRUE(render_test::Near(screen.At(400, 20), {0x28, 0x1E, 0x14}, 3)) << "the bar";
    EXPECT_TRUE(render_test::Near(screen.At(22, 22), {0xB4, 0x96, 0x5A}, 6)) << "the menu button";
    // Row 108 lies below the slots, which end at 103, and still inside the drawer, which ends at
    // 114.
    EXPECT_TRUE(render_test::Near(screen.At(210, 108), {0x5A, 0x46, 0x32}, 3)) << "the open drawer";
    // The lamp in slot_1, the key in slot_2, slot_3 empty.
    EXPECT_TRUE(render_test::Near(screen.At(222 + 12, 55 + 4), {0xD4, 0xAF, 0x37}, 6));
    // An offset of (12, 4) is in the second square across and the first one down; 1 + 0 is odd, so
    // the light colour is expected.
    EXPECT_TRUE(render_test::Near(screen.At(276 + 12, 55 + 4), {0x9A, 0xB4, 0xD2}, 6));
    // An empty slot draws nothing of its own here, so the drawer's colour shows through.
    EXPECT_TRUE(render_test::Near(screen.At(330 + 12, 55 + 4), {0x5A, 0x46, 0x32}, 3));
    EXPECT_GT(gl_test::BrightPixels(screen, 100, 500, 700, 580), 100) << "the subtitle's letters over its panel";
}

// The name of a hovered slot lies over the next slot's icon, not under it.
TEST_F(AdventureBarGlTest, AHoveredItemsNameLiesOverTheNextSlot)
{
    FakeClock clock;
    ShowDrawerOfTwoItems("A lamp with a long name");
    page->UpdateHandler();
    // Near the right edge of slot_1: the box starts 16 pixels right of and below the mouse, over slot_2.
    page->OnMouseMove(262, 60);
    // The box starts at (278, 76), which puts (281, 79) 3 pixels inside it. Measured from slot_2
    // at (276, 55) the same pixel is (5, 24), and 0 + 3 is odd, a light square. The colour
    // expected there is half of the key's 154, 180, 210.
    const render_test::Picture screen = DrawOverScene("adventure_bar_name.bmp");
    ASSERT_FALSE(HasFatalFailure());

    // In the box's margin over a light square of the key's icon: the icon darkened by the box.
    EXPECT_TRUE(render_test::Near(screen.At(281, 79), {77, 90, 105}, 5)) << "the box is drawn over the key";
    // The rectangle stops at 324, the right edge of slot_2, so the letters counted are those over
    // the key.
    EXPECT_GT(gl_test::BrightPixels(screen, 282, 80, 324, 100), 20) << "the name's letters show over the key";
}

// The drawer closed under the pointer resting on the lamp takes the lamp's name with it; opened
// again, it shows the slots without the name until the pointer moves over one.
TEST_F(AdventureBarGlTest, AHoveredItemsNameGoesWithTheDrawerAndStaysAwayWhenItOpensAgain)
{
    FakeClock clock;
    AdventureHandler* const handler = ShowDrawerOfTwoItems("A lamp with a long name");
    page->Update();
    // The pointer is not moved again in this test, so a name seen later could only come from this
    // old position.
    page->OnMouseMove(262, 60);
    handler->OnMessage(kMessageInventoryClose, 0, 0);
    page->Update();
    // Partway through the slide: the drawer's plane still covers the tested pixel, but the slots
    // have left it.
    clock.Advance(0.3);
    page->Update();
    const render_test::Picture closing = DrawOverScene("adventure_bar_name_closing.bmp");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(render_test::Near(closing.At(281, 79), {0x5A, 0x46, 0x32}, 3))
        << "the slots have slid from under the pointer: the drawer's plane, not darkened by a box";
    // Together 0.6 s, enough to finish closing before the drawer is told to open.
    clock.Advance(0.3);
    page->Update();
    handler->OnMessage(kMessageInventoryOpen, 0, 0);
    page->Update();
    clock.Advance(0.6);
    page->Update();
    const render_test::Picture opened = DrawOverScene("adventure_bar_name_gone.bmp");
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(render_test::Near(opened.At(222 + 12, 55 + 4), {0xD4, 0xAF, 0x37}, 6)) << "the lamp is back";
    EXPECT_TRUE(render_test::Near(opened.At(281, 79), {0x9A, 0xB4, 0xD2}, 6)) << "the key's icon, not darkened by a box";
    // The rectangle takes in part of the key's icon as well, so its light squares must stay below
    // what BrightPixels counts. Zero then means that no letters are there.
    EXPECT_EQ(gl_test::BrightPixels(opened, 270, 70, 500, 110), 0) << "no name beside the pointer";
}

}  // namespace
