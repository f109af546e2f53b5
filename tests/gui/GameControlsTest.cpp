/*
 * Tests the game's slider, slots, pin and picture sequence without a screen, against a device that
 * records draws and textures. Each test parses a page from XML, drives it by messages and pointer
 * calls, and then compares control state, the journal of handler calls and the recorded vertices.
 * Most expected positions follow from a font with letters 10 pixels wide and 16 high and from the
 * picture sizes written in SetUp. The fixture shares one page, journal and fake clock among its
 * helpers, and its Draw clears the device's record before drawing.
 */
#include "graphics/TiledImage.h"
#include "gui/ColourVertex.h"
#include "gui/FontTable.h"
#include "gui/GuiAInvSlot.h"
#include "gui/GuiAPin.h"
#include "gui/GuiAScroll.h"
#include "gui/GuiASlot.h"
#include "gui/GuiAStatic.h"
#include "gui/GuiScreen.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PageTesting.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gui_test;

constexpr i32 kLineHeight = 16;
constexpr i32 kIntMin = std::numeric_limits<i32>::min();
constexpr i32 kIntMax = std::numeric_limits<i32>::max();

u32 Gradient(const i32 x, const i32 y)
{
    // Gives each texel of a 64 x 32 bitmap its own colour without spilling between channels: 63 *
    // 4 is 252 and 31 * 8 is 248. A shifted or swapped row or column therefore shows.
    return static_cast<u32>(x * 4) << 16 | static_cast<u32>(y * 8) << 8 | 0x40;
}

// One draw of a control as the test reads it back.
struct Drawn {
    // 0 for untextured draws, else the nearest solid colour of the texture's first texel.
    u32 picture = 0;
    // Tells the plain coloured box of an inventory slot's name from textured sprites.
    u32 format = 0;
    // Position of the first vertex, which is the upper left corner of the sprite or box.
    f32 x = 0.0f;
    f32 y = 0.0f;
    // Alpha of the first vertex's colour.
    u32 alpha = 0;
};

class GameControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontDesign design;
        // With a fixed letter width, a text's width is its length times 10, which the centring
        // checks below rely on.
        design.width = 10;
        design.height = kLineHeight;
        environment.Write("fonts\\plain.kfn", FontBytes(design));
        environment.Write("fonts\\fonts.xml", RepeatedFontList(8, "plain.kfn"));
        ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
        // The controls reach their fonts through this global, so it must be set before a page is
        // parsed.
        g_fontTable = &table;
        environment.Write("pics\\bar.kim", KimBytes(200, 8, kRed));
        environment.Write("pics\\knob.kim", KimBytes(16, 16, kGreen));
        environment.Write("pics\\frame.kim", KimBytes(128, 32, kBlue));
        environment.Write("pics\\frame2.kim", KimBytes(128, 64, kBlue));
        environment.Write("pics\\on.kim", KimBytes(32, 32, kGreen));
        environment.Write("pics\\off.kim", KimBytes(32, 32, kWhite));
        environment.Write("pics\\red.kim", KimBytes(32, 32, kRed));
        environment.Write("pics\\green.kim", KimBytes(32, 32, kGreen));
        environment.Write("pics\\blue.kim", KimBytes(32, 32, kBlue));
    }
    // The table is a member of the fixture and goes away with it, so the global must not keep
    // pointing at it.
    void TearDown() override { g_fontTable = nullptr; }

    void Parse(const std::string& controls)
    {
        ASSERT_TRUE(ParsePage(page, controls));
        // Drops whatever the handler recorded while the page was made, so a test's journal starts
        // empty.
        journal.clear();
    }

    template <class Control>
    Control& ControlOf(const i32 id)
    {
        // The cast checks that the element produced the expected class; the id must belong to a
        // control of that class.
        Control* const control = dynamic_cast<Control*>(page.ControlById(id));
        EXPECT_NE(control, nullptr);
        return *control;
    }

    // The control's drawing, and what it lays over the other controls of its screen after them.
    std::vector<Drawn> Draw(GuiControl& control)
    {
        // The records of this drawing stay in the device afterwards, so a test can look at further
        // vertices through Draws() until the next call.
        environment.device.ClearDraws();
        control.Draw();
        control.DrawFloating();
        std::vector<Drawn> out;
        for (const DrawRecord& draw : environment.device.Draws()) {
            Drawn drawn;
            drawn.format = draw.vertexFormat;
            if (draw.vertexFormat == kColourVertexFormat) {
                // The vertex format decides how the raw vertices are read; the two vertex types
                // must not be mixed up.
                const ColourVertex first = draw.VerticesAs<ColourVertex>()[0];
                drawn.x = first.x;
                drawn.y = first.y;
                drawn.alpha = first.colour >> 24;
            } else {
                const SpriteVertex first = draw.VerticesAs<SpriteVertex>()[0];
                drawn.picture = draw.texture != nullptr ? NearestSolid(draw.texture->PixelAt(0, 0)) : 0;
                drawn.x = first.x;
                drawn.y = first.y;
                drawn.alpha = first.colour >> 24;
            }
            out.push_back(drawn);
        }
        return out;
    }

    // Draws the control anew, so it also replaces the device's recorded draws.
    std::vector<u32> Pictures(GuiControl& control)
    {
        std::vector<u32> colours;
        for (const Drawn& drawn : Draw(control)) {
            colours.push_back(drawn.picture);
        }
        return colours;
    }

    void Click(const i32 x, const i32 y)
    {
        // The move comes first, as with a real mouse, so a control that reports hovering records
        // that before its click.
        page.OnMouseMove(x, y);
        page.OnMouseDown(1, x, y);
        page.OnMouseUp(x, y);
    }

    // Leaves out the other handler calls, such as PlaySound; tests that care about those compare
    // the whole journal.
    Journal Events() const { return EntriesOf(journal, "page:OnEvent"); }

    // The inventory slot of id 5 made from the element, holding an item image of 32 x 32.
    GuiAInvSlot& SlotWithItem(const std::string& element)
    {
        Parse(element);
        EXPECT_TRUE(slotItem.Create(32, 32, false));
        slotItem.Upload(true);
        // The first number, 6, is the cursor that belongs to the item; the second is the item's
        // address.
        page.SendMessage(5, kAInvSlotSetItem, 6, reinterpret_cast<intptr_t>(&slotItem));
        return ControlOf<GuiAInvSlot>(5);
    }

    GuiEnvironment environment;
    FakeClock clock;
    FontTable table;
    Journal journal;
    RecordingHandler* handler = new RecordingHandler("page", journal);
    GuiScreen page {*handler};
    TiledImage slotItem;
};

// Textures of the recording device of the size, in creation order.
std::vector<std::shared_ptr<TextureRecord>> TexturesOfSize(const RecordingRenderDevice& device, const i32 width,
                                                           const i32 height)
{
    std::vector<std::shared_ptr<TextureRecord>> out;
    // Released textures are found too, which lets a test see that an old one was let go.
    for (const auto& texture : device.Textures()) {
        if (texture->width == width && texture->height == height) {
            out.push_back(texture);
        }
    }
    return out;
}

const char* const kSlider = "<ascroll id=\"1\" pos=\"100,100\"><image slider=\"knob.kim\" stripe=\"bar.kim\"/>"
                            "<properties min=\"0\" max=\"100\" pos=\"0\"/></ascroll>";

TEST_F(GameControlsTest, ASliderTakesItsValueFromThePressAndDrag)
{
    Parse(kSlider);
    GuiAScroll& slider = ControlOf<GuiAScroll>(1);
    EXPECT_EQ(slider.Width(), 200);
    EXPECT_EQ(slider.Height(), 26);
    // The press is 50 pixels into a bar of 200, a quarter of the range 0 to 100.
    page.OnMouseDown(1, 150, 105);
    EXPECT_EQ(page.SendMessage(1, kAScrollGetValue, 0, 0), 25);
    EXPECT_EQ(Events(), Journal{"page:OnEvent(1,0)"});
    // Beyond the right end the value stops at the maximum, and left of the bar at the minimum.
    page.OnMouseDrag(400, 105);
    EXPECT_EQ(page.SendMessage(1, kAScrollGetValue, 0, 0), 100);
    page.OnMouseDrag(20, 105);
    EXPECT_EQ(slider.Value(), 0);
    // One event for the press and one for each of the two drags.
    EXPECT_EQ(Events().size(), 3u);
}

// The x counts from the slider's left edge, unlike the screen positions given to the page, and may
// lie outside the bar.
struct SliderCase {
    i32 min;
    i32 max;
    i32 x;
    i32 value;
};

TEST_F(GameControlsTest, SliderArithmetic)
{
    Parse(kSlider);
    GuiAScroll& slider = ControlOf<GuiAScroll>(1);
    // The result is cut, not rounded: 199 of 200 over 0 to 64 is 63.68 and gives 63. A reversed
    // range runs downwards: from 100 to 0, x 50 gives 75. For the full integer range the middle is
    // -0.5, which gives 0.
    const std::vector<SliderCase> cases = {
        {0, 100, 50, 25}, {0, 100, 250, 100}, {0, 64, 100, 32}, {10, 20, -5, 10}, {0, 64, 199, 63}, {100, 0, 50, 75},
        {5, 5, 120, 5},
        // Ranges wider than an integer.
        {kIntMin, kIntMax, 0, kIntMin}, {kIntMin, kIntMax, 100, 0}, {kIntMin, kIntMax, 250, kIntMax},
        {kIntMax, kIntMin, 0, kIntMax}, {kIntMax, kIntMin, 250, kIntMin},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " at " + std::to_string(c.x));
        EXPECT_EQ(page.SendMessage(1, kAScrollSetRange, c.min, c.max), 0);
        slider.OnMouseDown(c.x, 0);
        EXPECT_EQ(slider.Value(), c.value);
    }
    page.SendMessage(1, kAScrollSetRange, 0, 100);
    // A value far outside the range keeps its knob and bar inside an integer.
    EXPECT_EQ(page.SendMessage(1, kAScrollSetValue, kIntMax, 0), 0);
    // Setting a value does not clamp it to the range. The fill would be twice the value, 200
    // pixels for 100 steps, which does not fit an integer here and stops at its limit.
    EXPECT_EQ(slider.FillWidth(), kIntMax);
    EXPECT_EQ(page.SendMessage(1, kAScrollSetValue, kIntMin, 0), 0);
    EXPECT_EQ(slider.FillWidth(), kIntMin);
    EXPECT_EQ(page.SendMessage(1, kAScrollSetValue, 50, 0), 0);
    EXPECT_EQ(slider.FillWidth(), 100);
    // The knob's middle sits over the value, under the bar.
    EXPECT_EQ(slider.SliderSprite().Vertices()[0].x, 100 - 8 + 98 + 2);
    // The knob starts 10 pixels below the slider's top, clear of the 8 rows of the bar; with its
    // own 16 rows that makes the height of 26.
    EXPECT_EQ(slider.SliderSprite().Vertices()[0].y, 110);
    const std::vector<Drawn> drawn = Draw(slider);
    // The knob is drawn first and the bar after it.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].picture, kGreen);
    EXPECT_EQ(drawn[1].picture, kRed);
    // The bar is drawn up to the value only: its last column is 199.
    EXPECT_EQ(environment.device.Draws()[1].VerticesAs<SpriteVertex>()[1].x, 199.0f);
    page.SendMessage(1, kAScrollSetValue, 0, 0);
    EXPECT_EQ(slider.FillWidth(), 0);
    // At value 0 the knob is at 100 - 8 + 2. At 50 it was at 192, so it moved 98 pixels while the
    // fill grew by 100.
    EXPECT_EQ(slider.SliderSprite().Vertices()[0].x, 94);
}

// Covers the two divisors that can be zero: the span of the range, and the bar's width, which
// comes from the stripe picture.
TEST_F(GameControlsTest, AnEmptyRangeOrAMissingStripeNeverDivides)
{
    Parse(std::string(kSlider) + "<ascroll id=\"2\" pos=\"100,200\"><image slider=\"knob.kim\"/></ascroll>");
    page.SendMessage(1, kAScrollSetRange, 7, 7);
    page.SendMessage(1, kAScrollSetValue, 30, 0);
    GuiAScroll& empty = ControlOf<GuiAScroll>(1);
    // The value 30 lies outside the range 7..7, yet the fill stays 0 and the knob at its start.
    EXPECT_EQ(empty.FillWidth(), 0);
    EXPECT_EQ(empty.SliderSprite().Vertices()[0].x, 94);
    empty.OnMouseDrag(150, 0);
    // A drag brings the value back to the single one the range holds.
    EXPECT_EQ(empty.Value(), 7);

    GuiAScroll& bare = ControlOf<GuiAScroll>(2);
    EXPECT_EQ(bare.Width(), 0);
    bare.OnMouseDown(10, 0);
    EXPECT_EQ(bare.Value(), 0);
    page.SendMessage(2, kAScrollSetValue, 40, 0);
    EXPECT_EQ(bare.FillWidth(), 0);
    // Without a stripe the knob is still drawn, and nothing else.
    EXPECT_EQ(Pictures(bare), std::vector<u32>{kGreen});
}

TEST_F(GameControlsTest, ASlotShowsItsContentsUntilItIsShownAgain)
{
    Parse("<aslot id=\"2\" pos=\"100,100\" size=\"160,130\"><image src=\"frame.kim\"/>"
          "<sound type=\"FOCUS\" id=\"4\"/></aslot>");
    GuiASlot& slot = ControlOf<GuiASlot>(2);
    EXPECT_EQ(slot.Width(), 160);
    // A slot without contents draws nothing, not even its frame.
    EXPECT_TRUE(Draw(slot).empty());

    const Bitmap first = PaintedBitmap(64, 32, Gradient);
    SlotContents contents{"Save 1", "12:00", nullptr, &first};
    EXPECT_EQ(page.SendMessage(2, kASlotSetContents, 0, reinterpret_cast<intptr_t>(&contents)), 0);
    EXPECT_FALSE(slot.IsEmpty());
    // No picture in SetUp is 64 x 32, so this size picks out the thumbnail's texture.
    const std::vector<std::shared_ptr<TextureRecord>> thumbnails = TexturesOfSize(environment.device, 64, 32);
    ASSERT_EQ(thumbnails.size(), 1u);
    // The bitmap has no alpha, so the texture's texels are made opaque.
    EXPECT_EQ(thumbnails[0]->PixelAt(0, 0), 0xFF000000u | Gradient(0, 0));
    EXPECT_EQ(thumbnails[0]->PixelAt(63, 31), 0xFF000000u | Gradient(63, 31));
    EXPECT_EQ(thumbnails[0]->PixelAt(10, 20), 0xFF000000u | Gradient(10, 20));
    EXPECT_EQ(slot.ThumbnailSprite().Vertices()[0].x, 102.0f);
    EXPECT_EQ(slot.ThumbnailSprite().Vertices()[0].y, 102.0f);
    // Lines are centred: \"Save 1\" is 60 pixels wide, so it starts at 100 + (160 - 60) / 2 = 150,
    // and the 50 pixels of \"12:00\" start at 155.
    EXPECT_EQ(slot.Line(0).Vertices()[0].x, 150.0f);
    EXPECT_EQ(slot.Line(0).Vertices()[0].y, 181.0f);
    EXPECT_EQ(slot.Line(1).Vertices()[0].x, 155.0f);
    EXPECT_EQ(slot.Line(1).Vertices()[0].y, 181.0f + kLineHeight);
    // A null text leaves its line empty instead of failing.
    EXPECT_TRUE(slot.Line(2).IsEmpty());
    EXPECT_EQ(slot.Line(0).Vertices()[0].colour, PackArgb(1, 2, 69, 255));
    const std::vector<Drawn> drawn = Draw(slot);
    // The thumbnail and two lines; the frame is missing because the slot is not highlighted.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(environment.device.Draws()[0].texture, thumbnails[0]);

    // A second fill lets the first thumbnail's texture go.
    const Bitmap second = PaintedBitmap(64, 32, [](i32, i32) { return 0x102030u; });
    contents.thumbnail = &second;
    slot.Message(kASlotSetContents, 0, reinterpret_cast<intptr_t>(&contents));
    const std::vector<std::shared_ptr<TextureRecord>> both = TexturesOfSize(environment.device, 64, 32);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both[0]->released);
    EXPECT_FALSE(both[1]->released);
    EXPECT_EQ(both[1]->PixelAt(5, 5), 0xFF102030u);

    page.Hide();
    // Hiding the page lets the texture go at once, without waiting for the next contents.
    EXPECT_TRUE(both[1]->released);
    page.Show();
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_TRUE(Draw(slot).empty());
    // Null contents are accepted and leave the slot empty.
    EXPECT_EQ(slot.Message(kASlotSetContents, 0, 0), 0);
    EXPECT_TRUE(slot.IsEmpty());
}

TEST_F(GameControlsTest, ASlotHighlightsWhileHoveredAndReportsClicks)
{
    Parse("<aslot id=\"2\" pos=\"100,100\" size=\"160,130\"><image src=\"frame.kim\"/>"
          "<sound type=\"focus\" id=\"4\"/></aslot>");
    GuiASlot& slot = ControlOf<GuiASlot>(2);
    SlotContents contents{"a", "b", "c", nullptr};
    slot.Message(kASlotSetContents, 0, reinterpret_cast<intptr_t>(&contents));
    // Three lines of text and no thumbnail, as its pointer is null.
    EXPECT_EQ(Draw(slot).size(), 3u);

    page.OnMouseMove(150, 150);
    EXPECT_TRUE(slot.IsHighlighted());
    // The whole journal is compared, so entering the slot plays its sound and sends no event.
    EXPECT_EQ(journal, Journal{"page:PlaySound(4)"});
    EXPECT_EQ(slot.Line(2).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
    const std::vector<Drawn> drawn = Draw(slot);
    ASSERT_EQ(drawn.size(), 4u);
    // The frame comes first, so the text lies on it.
    EXPECT_EQ(drawn[0].picture, kBlue);
    EXPECT_EQ(drawn[0].x, 102.0f);
    EXPECT_EQ(drawn[0].y, 177.0f);

    page.OnMouseDown(1, 150, 150);
    // A press takes the highlight away until the button is released over the slot.
    EXPECT_FALSE(slot.IsHighlighted());
    page.OnMouseUp(150, 150);
    EXPECT_TRUE(slot.IsHighlighted());
    EXPECT_EQ(Events(), Journal{"page:OnEvent(2,0)"});
    page.OnMouseMove(700, 500);
    EXPECT_FALSE(slot.IsHighlighted());
    EXPECT_EQ(slot.Line(0).Vertices()[0].colour, PackArgb(1, 2, 69, 255));
}

TEST_F(GameControlsTest, TheSecondSlotTakesItsFrameSizeAndOtherPlaces)
{
    Parse("<aslot2 id=\"3\" pos=\"300,100\"><image src=\"frame2.kim\"/></aslot2>");
    GuiASlot& slot = ControlOf<GuiASlot2>(3);
    // Without a size in the XML the slot takes that of its frame picture.
    EXPECT_EQ(slot.Width(), 128);
    EXPECT_EQ(slot.Height(), 64);
    // A 32-bit picture gives its colours; its fourth bytes are dropped.
    Bitmap picture(64, 32, 32);
    for (i32 y = 0; y < 32; ++y) {
        for (i32 x = 0; x < 64; ++x) {
            // Rows are reached by the pitch, which need not equal 4 times the width. The bytes of
            // a pixel run blue, green, red, so the lowest byte of the colour goes first.
            u8* const pixel = picture.Pixels() + y * picture.Pitch() + 4 * x;
            const u32 rgb = Gradient(x, y);
            pixel[0] = static_cast<u8>(rgb);
            pixel[1] = static_cast<u8>(rgb >> 8);
            pixel[2] = static_cast<u8>(rgb >> 16);
            pixel[3] = 7;
        }
    }
    const SlotContents contents{"abcd", nullptr, nullptr, &picture};
    slot.Message(kASlotSetContents, 0, reinterpret_cast<intptr_t>(&contents));
    const std::vector<std::shared_ptr<TextureRecord>> thumbnails = TexturesOfSize(environment.device, 64, 32);
    ASSERT_EQ(thumbnails.size(), 1u);
    // The fourth byte was 7, so a full alpha here shows that it was not taken over.
    EXPECT_EQ(thumbnails[0]->PixelAt(33, 17), 0xFF000000u | Gradient(33, 17));
    EXPECT_EQ(slot.ThumbnailSprite().Vertices()[0].x, 304.0f);
    EXPECT_EQ(slot.ThumbnailSprite().Vertices()[0].y, 105.0f);
    // Centred in the frame: 300 + (128 - 40) / 2 for the four letters of \"abcd\".
    EXPECT_EQ(slot.Line(0).Vertices()[0].x, 344.0f);
    EXPECT_EQ(slot.Line(0).Vertices()[0].y, 186.0f);
    EXPECT_EQ(slot.Line(0).Vertices()[0].colour, PackArgb(78, 75, 61, 255));
    page.OnMouseMove(310, 110);
    EXPECT_EQ(slot.Line(0).Vertices()[0].colour, PackArgb(232, 232, 223, 255));
    // This slot has no sound element, and hovering sends no event, so nothing is recorded.
    EXPECT_TRUE(journal.empty());
    const std::vector<Drawn> drawn = Draw(slot);
    // Frame, thumbnail and the single line; unlike the first kind of slot, the frame sits at the
    // slot's own corner.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].x, 300.0f);
    EXPECT_EQ(drawn[0].y, 100.0f);
}

TEST_F(GameControlsTest, AnInventorySlotShowsTheHoveredItemsNameAtTheMouse)
{
    Parse("<ainvslot id=\"5\" pos=\"400,300\" size=\"32,32\"/>");
    GuiAInvSlot& slot = ControlOf<GuiAInvSlot>(5);
    TiledImage item;
    ASSERT_TRUE(item.Create(32, 32, false));
    item.Upload(true);
    EXPECT_TRUE(Draw(slot).empty());
    EXPECT_EQ(page.SendMessage(5, kAInvSlotSetItem, 6, reinterpret_cast<intptr_t>(&item)), 0);
    EXPECT_EQ(slot.Cursor(), 6);
    EXPECT_EQ(page.SendMessage(5, kAInvSlotSetName, 0, reinterpret_cast<intptr_t>("Key")), 0);
    // Just the item: the name waits until the slot is hovered.
    EXPECT_EQ(Draw(slot).size(), 1u);

    page.OnMouseMove(410, 310);
    EXPECT_EQ(Events(), Journal{"page:OnEvent(5,1)"});
    // Draws, then copies the device's record, so the later calls to Draw do not change what is
    // examined here.
    const std::vector<DrawRecord> draws = [&] {
        Draw(slot);
        return environment.device.Draws();
    }();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].VerticesAs<SpriteVertex>()[0].x, 400.0f);
    ASSERT_EQ(draws[1].vertexFormat, kColourVertexFormat);
    EXPECT_EQ(draws[1].texture, nullptr);
    const std::vector<ColourVertex> box = draws[1].VerticesAs<ColourVertex>();
    ASSERT_EQ(box.size(), 4u);
    // The box starts 16 pixels right of and below the pointer at 410,310.
    EXPECT_EQ(box[0].x, 426.0f);
    EXPECT_EQ(box[0].y, 326.0f);
    // The opposite corner: three letters make 30 x 16 pixels, and a margin of 4 on each side gives
    // 38 x 24.
    EXPECT_EQ(box[3].x, 426.0f + 38.0f);
    EXPECT_EQ(box[3].y, 326.0f + 24.0f);
    EXPECT_EQ(box[0].colour, PackArgb(0, 0, 0, 128));
    EXPECT_EQ(draws[2].VerticesAs<SpriteVertex>()[0].x, 430.0f);
    EXPECT_EQ(draws[2].VerticesAs<SpriteVertex>()[0].y, 330.0f);
    // Four vertices for each of the three letters.
    EXPECT_EQ(draws[2].vertexCount, 12u);

    slot.Message(kAInvSlotSetName, 0, reinterpret_cast<intptr_t>(""));
    // An empty name suppresses the box even though the slot is still hovered.
    EXPECT_EQ(Draw(slot).size(), 1u);
    page.OnMouseMove(700, 500);
    Click(410, 310);
    // The second number is 1 on entering, 2 on leaving and 0 for a click; the click's own move
    // brings the second entering.
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(5,1)", "page:OnEvent(5,2)", "page:OnEvent(5,1)", "page:OnEvent(5,0)"}));
    page.Hide();
    page.Show();
    // Hiding and showing again drops both the item and the hover.
    EXPECT_EQ(slot.Item(), nullptr);
    EXPECT_FALSE(slot.IsHovered());
}

// The corner of the name box the slot draws over the others; none when it draws no box.
std::optional<std::pair<f32, f32>> NameBoxCorner(const std::vector<Drawn>& drawn)
{
    // The item and the letters are sprites, so the first draw in the colour format is the box.
    for (const Drawn& draw : drawn) {
        if (draw.format == kColourVertexFormat) {
            return std::make_pair(draw.x, draw.y);
        }
    }
    return std::nullopt;
}

// The name box shows only while the pointer is over its slot, at the pointer however the hover
// came: after a press without a move first, not where an old move was.
TEST_F(GameControlsTest, AnInventorySlotsNameShowsOnlyWhileThePointerIsOverIt)
{
    GuiAInvSlot& slot = SlotWithItem("<ainvslot id=\"5\" pos=\"400,300\" size=\"32,32\" group=\"3\"/>");
    page.SendMessage(5, kAInvSlotSetName, 0, reinterpret_cast<intptr_t>("Key"));
    page.OnMouseMove(700, 500);
    // The last move was to 700,500, so a box at 426,326 shows that the press itself updates the
    // pointer's position.
    page.OnMouseDown(1, 410, 310);
    EXPECT_EQ(NameBoxCorner(Draw(slot)), std::make_pair(426.0f, 326.0f)) << "at the press";
    page.OnMouseDrag(600, 500);
    EXPECT_EQ(NameBoxCorner(Draw(slot)), std::nullopt) << "dragged off the slot";
    page.OnMouseUp(415, 315);
    EXPECT_EQ(NameBoxCorner(Draw(slot)), std::make_pair(431.0f, 331.0f)) << "back over it at the release";

    // Moves the slot up to y 206 to 238, while the pointer stays at 415,315.
    page.SetGroupOffset(3, 0, -94);
    EXPECT_EQ(NameBoxCorner(Draw(slot)), std::nullopt) << "moved from under the pointer";
    // The group returns to its place before it is hidden, so the slot is under the pointer again
    // when shown, yet must stay unhovered.
    page.ResetGroupOffset(3);
    page.SetGroupVisible(3, false);
    page.SetGroupVisible(3, true);
    EXPECT_FALSE(slot.IsHovered()) << "a hidden slot has lost the pointer";
    EXPECT_EQ(NameBoxCorner(Draw(slot)), std::nullopt) << "shown again, the slot waits for the pointer's move";
    page.OnMouseMove(412, 312);
    EXPECT_EQ(NameBoxCorner(Draw(slot)), std::make_pair(428.0f, 328.0f));
}

// The box lies inside the 800 x 600 screen: at a right or bottom edge it moves back in, and a name
// wider than the screen starts at its left edge.
TEST_F(GameControlsTest, AnInventorySlotsNameBoxStaysInsideTheScreen)
{
    // The first two are the pointer's position, the last two the expected upper left corner of the
    // box.
    struct Case {
        i32 x;
        i32 y;
        const char* name;
        f32 left;
        f32 top;
    };
    // "Key": 30 pixels of letters, a box of 38 x 24.
    const std::string wide(90, 'W');
    // At x 790 the box would run from 806 to 844, so it moves back to 800 - 38 = 762. At y 599 it
    // would start at 615 and moves up to 600 - 24 = 576.
    const Case cases[] = {
        {710, 550, "Key", 726.0f, 566.0f},
        {790, 550, "Key", 762.0f, 566.0f},
        {710, 599, "Key", 726.0f, 576.0f},
        {799, 599, "Key", 762.0f, 576.0f},
        {710, 550, wide.c_str(), 0.0f, 566.0f},
    };
    // The slot reaches to 700 + 99 and 540 + 59, so the pointer at 799,599 is on its far corner,
    // which still counts as inside.
    GuiAInvSlot& slot = SlotWithItem("<ainvslot id=\"5\" pos=\"700,540\" size=\"99,59\"/>");
    for (const Case& c : cases) {
        page.SendMessage(5, kAInvSlotSetName, 0, reinterpret_cast<intptr_t>(c.name));
        page.OnMouseMove(c.x, c.y);
        environment.device.ClearDraws();
        // Draws the floating part alone, so the records are the box and the name, without the
        // item.
        slot.DrawFloating();
        const std::vector<DrawRecord>& draws = environment.device.Draws();
        ASSERT_EQ(draws.size(), 2u) << c.x << "," << c.y;
        const std::vector<ColourVertex> box = draws[0].VerticesAs<ColourVertex>();
        EXPECT_EQ(box[0].x, c.left) << c.x << "," << c.y;
        EXPECT_EQ(box[0].y, c.top) << c.x << "," << c.y;
        EXPECT_LE(box[3].y, 600.0f) << c.x << "," << c.y;
        // The overlong name starts at 0 and must run past the right edge, so that limit is not
        // checked for it.
        if (c.left > 0.0f) {
            EXPECT_LE(box[3].x, 800.0f) << c.x << "," << c.y;
        }
        EXPECT_EQ(draws[1].VerticesAs<SpriteVertex>()[0].x, c.left + 4.0f) << "the name inside its box";
        EXPECT_EQ(draws[1].VerticesAs<SpriteVertex>()[0].y, c.top + 4.0f) << "the name inside its box";
    }
}

TEST_F(GameControlsTest, APinReportsClicksOnlyWhileOn)
{
    Parse("<apin id=\"6\" pos=\"500,100\"><image on=\"on.kim\" off=\"off.kim\"/></apin>");
    GuiAPin& pin = ControlOf<GuiAPin>(6);
    EXPECT_EQ(pin.Width(), 32);
    // A pin starts switched off, with its off picture, and a click on it then sends no event.
    EXPECT_EQ(Pictures(pin), std::vector<u32>{kWhite});
    Click(505, 105);
    EXPECT_TRUE(Events().empty());
    // The first number switches the pin on, the second sets its cursor.
    EXPECT_EQ(page.SendMessage(6, kAPinSetState, 1, 3), 0);
    EXPECT_EQ(pin.Cursor(), 3);
    EXPECT_EQ(Pictures(pin), std::vector<u32>{kGreen});
    Click(505, 105);
    EXPECT_EQ(Events(), Journal{"page:OnEvent(6,0)"});
    page.Hide();
    page.Show();
    // Showing the page again switches the pin off, so the last click adds no event.
    EXPECT_FALSE(pin.IsOn());
    EXPECT_EQ(Pictures(pin), std::vector<u32>{kWhite});
    Click(505, 105);
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(GameControlsTest, APictureSequenceCrossFadesOnTheEngineClock)
{
    Parse("<astatic id=\"7\" pos=\"600,100\"><images><image src=\"red.kim\"/><image src=\"green.kim\"/>"
          "<image src=\"blue.kim\"/></images></astatic>");
    GuiAStatic& sequence = ControlOf<GuiAStatic>(7);
    EXPECT_EQ(sequence.PictureCount(), 3);
    EXPECT_EQ(sequence.Width(), 32);
    EXPECT_TRUE(Draw(sequence).empty());
    // Pictures are numbered from 1. A first number of 0 changes the picture at once, and 1 starts
    // a cross-fade.
    EXPECT_EQ(page.SendMessage(7, kAStaticShowPicture, 0, 2), 0);
    EXPECT_EQ(Pictures(sequence), std::vector<u32>{kGreen});

    page.SendMessage(7, kAStaticShowPicture, 1, 3);
    EXPECT_TRUE(sequence.IsFading());
    clock.Advance(0.5);
    std::vector<Drawn> drawn = Draw(sequence);
    // The old picture stays fully opaque below, and the new one is laid over it with growing
    // alpha: 255 * 0.5 is cut to 127.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].picture, kGreen);
    EXPECT_EQ(drawn[0].alpha, 255u);
    EXPECT_EQ(drawn[1].picture, kBlue);
    EXPECT_EQ(drawn[1].alpha, 127u);
    EXPECT_EQ(drawn[1].x, 600.0f);
    // Together 1.1 seconds, past the end of the fade, after which the old picture is no longer
    // drawn.
    clock.Advance(0.6);
    drawn = Draw(sequence);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].picture, kBlue);
    EXPECT_EQ(drawn[0].alpha, 255u);
    EXPECT_FALSE(sequence.IsFading());

    // Numbers past the last picture or below 0 are ignored and start no fade; 0 itself is valid
    // and shows nothing.
    for (const intptr_t number : {intptr_t{4}, intptr_t{-1}, intptr_t{-100}}) {
        page.SendMessage(7, kAStaticShowPicture, 1, number);
        EXPECT_EQ(sequence.CurrentNumber(), 3);
        EXPECT_FALSE(sequence.IsFading());
    }
    page.SendMessage(7, kAStaticShowPicture, 0, 0);
    EXPECT_TRUE(Draw(sequence).empty());
    // Moved while no picture is shown: the one chosen afterwards must still appear at the new
    // place, 600 + 5.
    sequence.OffsetFromHome(5, 5);
    sequence.OnMoved();
    page.SendMessage(7, kAStaticShowPicture, 0, 1);
    drawn = Draw(sequence);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].picture, kRed);
    EXPECT_EQ(drawn[0].x, 605.0f);
}

TEST_F(GameControlsTest, ASliderOverTheWholeIntegerRangeShowsItsValueWithoutOverflow)
{
    Parse("<ascroll id=\"1\" pos=\"100,100\"><image slider=\"knob.kim\" stripe=\"bar.kim\"/>"
          "<properties min=\"-2147483648\" max=\"2147483647\" pos=\"0\"/></ascroll>");
    GuiAScroll& slider = ControlOf<GuiAScroll>(1);
    slider.Show();
    // The distance from the minimum to 0 is 2147483648, one more than an i32 holds, so the sum
    // needs a wider type to reach 100 of 200 pixels.
    EXPECT_EQ(slider.FillWidth(), slider.Width() / 2);
}

}  // namespace
