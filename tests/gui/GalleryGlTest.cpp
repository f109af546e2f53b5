/*
 * Draws a menu, a transparent overlay, a hint box and a mouse cursor into one frame with the real
 * renderer and checks single pixels of it. WriteData paints the pictures and writes the XML files,
 * OpenScreens loads them, and the screens get their handlers from GalleryFactory. The expected
 * colours follow from the painted colours and the alpha values in the XML, so a change to a
 * position, size or colour in WriteData must be carried into the pixel checks.
 */
#include "gui/CursorManager.h"
#include "gui/FontTable.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "gui/TextLine.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace gui_test;

constexpr u32 kBackground = 0x1E3250;
// The pointer rests on the overlay's blue button, which covers x 560 to 719 and y 490 to 529, so
// the hint of id 2 applies.
constexpr i32 kMouseX = 600;
constexpr i32 kMouseY = 515;

// Controls named by their numbers.
class NumberedHandler : public IGuiHandler {
public:
    // The ids in the XML are plain numbers, so \"12\" becomes 12; a name that does not start with
    // a number becomes 0.
    i32 IdOf(const char* name) override { return std::atoi(name); }
};

// The menu's handler draws one line of text over its controls.
class GalleryHandler : public NumberedHandler {
public:
    bool OnShow() override
    {
        const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        line.SetFont(0);
        // Mixes letters of two and three bytes with the single bytes E1 and E9. The text is built
        // once on showing, and OnDraw just draws the finished line.
        line.Build("Caldrevin GUI \xC5\x91 \xC5\xB1 \xE2\x82\xAC \xE1\xE9", white, 40.0f, 40.0f);
        return true;
    }
    void OnDraw() override { line.Draw(); }

    TextLine line;
};

class GalleryFactory : public IGuiHandlerFactory {
public:
    bool Create(const char* screenName, IGuiHandler*& out) override
    {
        // Both branches convert to NumberedHandler*, the base of GalleryHandler. The factory keeps
        // no pointer to what it hands out.
        out = std::string(screenName) == "gallery" ? new GalleryHandler() : new NumberedHandler();
        return true;
    }
};

u32 Frame(const i32 w, const i32 h, const u32 inside, const u32 border, const i32 x, const i32 y)
{
    // The border is 3 pixels wide: for a width of 200, columns 0 to 2 and 197 to 199 have the
    // border colour.
    return x < 3 || y < 3 || x >= w - 3 || y >= h - 3 ? border : inside;
}

class GalleryGlTest : public gl_test::WrittenGuiGlTest {
protected:
    void WriteData() const override
    {
        ASSERT_NO_FATAL_FAILURE(WriteFont("\xC5\x91\xC5\xB1\xE2\x82\xAC\xC3\xA1\xC3\xA9"));
        Write("fonts\\fonts.xml", "<fonts><font file=\"sans.kfn\"/></fonts>");

        Write("screens\\back.kim", KimBytesOf(PaintedBitmap(800, 600, [](i32, i32) { return kBackground; })));
        Write("screens\\button.kim", KimBytesOf(PaintedBitmap(200, 48, [](const i32 x, const i32 y) {
                  return Frame(200, 48, 0xDCB43C, 0x503C14, x, y);
              })));
        Write("screens\\blue.kim", KimBytesOf(PaintedBitmap(160, 40, [](const i32 x, const i32 y) {
                  return Frame(160, 40, 0x3C78DC, 0x14285A, x, y);
              })));
        Write("screens\\mark.kim", KimBytesOf(PaintedBitmap(32, 32, [](const i32 x, const i32 y) {
                  return Frame(32, 32, 0x28C850, 0xFFFFFF, x, y);
              })));
        Write("screens\\static.kim", KimBytesOf(PaintedBitmap(64, 64, [](const i32 x, const i32 y) {
                  return ((x / 16 + y / 16) % 2) != 0 ? 0xE0E0E0 : 0xA03030;
              })));
        Write("screens\\gallery.xml",
              "<menu background=\"back.kim\">"
              "<button id=\"1\" pos=\"40,120\"><image type=\"up\" src=\"button.kim\"/></button>"
              "<checkbox id=\"2\" pos=\"40,200\"><image src=\"mark.kim\"/><state checked=\"true\"/></checkbox>"
              "<plane id=\"3\" pos=\"420,120\" size=\"300,200\"><color rgba=\"255,255,255,64\"/></plane>"
              "<static id=\"4\" pos=\"40,260\"><image src=\"static.kim\"/></static>"
              "</menu>");
        Write("screens\\overlay.xml",
              "<overlay pos=\"0,0\" size=\"800,600\" transparent=\"true\">"
              "<plane id=\"1\" pos=\"0,480\" size=\"800,60\"><color rgba=\"200,40,40,128\"/></plane>"
              "<button id=\"2\" pos=\"560,490\"><image type=\"up\" src=\"blue.kim\"/></button>"
              "</overlay>");
        Write("screens\\overlay_hints.xml",
              "<hints><hint id=\"2\" text=\"A transparent overlay^over the menu: the hint box @ the corner\"/>"
              "<font id=\"0\"/></hints>");
        Write("screens\\main.xml",
              "<screens name=\"gallery\"><screen name=\"gallery\" file=\"gallery.xml\"/>"
              "<screen name=\"overlay\" file=\"overlay.xml\"/></screens>");
        // The mask cuts the white square to an arrow that widens downwards: row 0 keeps column 0,
        // row 20 keeps columns 0 to 10.
        const Bitmap arrowMask =
            PaintedBitmap(16, 24, [](const i32 x, const i32 y) { return x <= y / 2 ? 0xFFFFFFu : 0u; });
        const Bitmap arrow = PaintedBitmap(16, 24, [](i32, i32) { return 0xFFFFFFu; });
        Write("system\\cursors\\arrow.kim", KimBytesOf(arrow, &arrowMask));
        Write("system\\cursors\\cursors.xml", "<cursors><cursor hotspot=\"0,0\" image=\"arrow.kim\"/></cursors>");
    }
};

TEST_F(GalleryGlTest, AMenuWithATransparentOverlayHintAndCursor)
{
    GuiManager* manager = nullptr;
    GalleryFactory factory;
    ASSERT_NO_FATAL_FAILURE(
        OpenScreens("system\\cursors\\cursors.xml", "fonts\\fonts.xml", "screens\\main.xml", factory, manager));
    manager->Open("gallery");
    // Opened second, so that its half transparent band blends over the menu; the checks below
    // depend on this order.
    manager->Open("overlay");
    GuiScreen* const overlay = manager->Find("overlay");
    overlay->LoadHints("screens\\overlay_hints.xml");
    input.MoveTo(kMouseX, kMouseY);

    // The hint and then the cursor are drawn after the update, so the cursor ends up on top of
    // everything else.
    ASSERT_NO_FATAL_FAILURE(DrawFrame(
        [&] {
            root->Update();
            overlay->DrawHint();
            root->DrawCursor();
        },
        "gui", "gallery.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);

    EXPECT_TRUE(render_test::Near(screen.At(10, 400), {0x1E, 0x32, 0x50}, 4));
    EXPECT_TRUE(render_test::Near(screen.At(140, 144), {0xDC, 0xB4, 0x3C}, 6));
    EXPECT_TRUE(render_test::Near(screen.At(56, 216), {0x28, 0xC8, 0x50}, 12));
    // White at alpha 64 over the background: 30 + 225 * 64 / 255 gives 86 for red, and the same
    // sum gives 101 and 124 for the others.
    EXPECT_TRUE(render_test::Near(screen.At(430, 300), {86, 101, 124}, 5));
    // The band's 200, 40, 40 at alpha 128 over 30, 50, 80 comes to about 115, 45, 60.
    EXPECT_TRUE(render_test::Near(screen.At(100, 500), {115, 45, 60}, 5));
    EXPECT_TRUE(render_test::Near(screen.At(520, 510), {115, 45, 60}, 5));
    // One column and 20 rows from the hotspot lies inside the arrow's mask and below the blue
    // button, so white here can come from the cursor alone.
    EXPECT_TRUE(render_test::Near(screen.At(kMouseX + 1, kMouseY + 20), {255, 255, 255}, 8));
    // Below the band, which ends at y 540, the hint box halves the background's 30, 50, 80.
    EXPECT_TRUE(render_test::Near(screen.At(798, 549), {15, 25, 40}, 5));
    EXPECT_GT(gl_test::BrightPixels(screen, 40, 40, 400, 62), 100);
    // This area starts below both the band and the cursor, so its bright pixels are the hint's
    // letters.
    EXPECT_GT(gl_test::BrightPixels(screen, 560, 550, 800, 600), 50);
    // Released while the local factory still exists.
    manager->Release();
}

}  // namespace
