/*
 * Tests loading fonts, decoding and measuring text, and building lines of textured quads. Font
 * files are made from a design with known glyph widths, and most expected values are sums of those
 * widths. A line needs its font before Build, which creates the vertices; moving, rotating and
 * recolouring then change those vertices in place. Measuring and building are checked with the
 * same kinds of input, whole, cut off or without a matching extra glyph. Broken files are made by
 * altering or cutting the bytes of a good one.
 */
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/TextLine.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gui_test;

const std::string kLongO = "\xC5\x91";       // U+0151 in UTF-8
const std::string kEuro = "\xE2\x82\xAC";    // U+20AC in UTF-8

FontDesign TestDesign(const bool withExtras)
{
    FontDesign design;
    // The two bytes of kLongO have glyphs of their own, 6 and 7 wide, so falling back to single
    // bytes looks different from the extra glyph, which is 11 wide. Bytes not listed, such as
    // those of kEuro, come out 8 wide.
    design.byteWidths = {{' ', 5}, {'A', 10}, {'B', 12}, {0xC5, 6}, {0x91, 7}};
    if (withExtras) {
        design.extras = {{PackedCode(kLongO), 11}, {PackedCode(kEuro), 13}};
    }
    return design;
}

// Two fonts that differ only in their extra glyphs, so one text can be tried with and without
// them.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Write("fonts\\plain.kfn", FontBytes(TestDesign(false)));
        environment.Write("fonts\\extra.kfn", FontBytes(TestDesign(true)));
        ASSERT_TRUE(plain.Load("fonts\\plain.kfn"));
        ASSERT_TRUE(extra.Load("fonts\\extra.kfn"));
    }

    // Glyph widths of the text as a line built in the font shows them.
    static std::vector<i32> QuadWidths(const Font& font, const std::string& text)
    {
        TextLine line;
        line.UseFont(&font);
        line.Build(text, kWhite, 0.0f, 0.0f);
        std::vector<i32> widths;
        for (i32 quad = 0; quad < line.VertexCount() / 4; ++quad) {
            const SpriteVertex* corners = line.Vertices() + 4 * quad;
            // A quad's right corner lies at its left corner plus the width less one, so one is
            // added back.
            widths.push_back(static_cast<i32>(corners[1].x - corners[0].x) + 1);
        }
        return widths;
    }

    static constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    GuiEnvironment environment;
    Font plain;
    Font extra;
};

TEST_F(FontTest, GlyphsFollowTheDecodingRules)
{
    struct Case {
        std::string text;
        bool withExtras;
        std::vector<i32> widths;
    };
    // A known sequence gives one glyph, 11 for kLongO; otherwise each byte gives its own, 6 and 7.
    // A tab takes the width of a space. A sequence broken off by a letter falls back to bytes and
    // must not swallow the letter. The literal before "A" is split because A would otherwise be
    // read as another hex digit.
    const Case cases[] = {
        {"AB", true, {10, 12}},
        {"\tA", true, {5, 10}},
        {kLongO, true, {11}},
        {kLongO, false, {6, 7}},
        {"A" + kEuro + "B", true, {10, 13, 12}},
        {kEuro, false, {8, 8, 8}},
        {"\xC5" "A", true, {6, 10}},
        {std::string("\xE2\x82") + "A", true, {8, 8, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuadWidths(c.withExtras ? extra : plain, c.text), c.widths) << c.text;
    }
}

TEST_F(FontTest, MeasureTextCountsWholeSequencesWithinTheByteCount)
{
    struct Case {
        std::string text;
        i32 byteCount;
        bool withExtras;
        i32 width;
    };
    // A sequence counts as a whole only if all its bytes are within the count. "A" with kLongO is
    // 10 + 11 = 21 over three bytes, but 10 + 6 = 16 over two, where only the first byte of the
    // sequence is left. A zero byte ends the text before the count does, and a count of zero or
    // less gives 0.
    const Case cases[] = {
        {"AB", 2, true, 22},
        {"AB", 1, true, 10},
        {"A" + kLongO, 3, true, 21},
        {"A" + kLongO, 3, false, 23},
        {"A" + kLongO, 2, true, 16},
        {kEuro, 2, true, 16},
        {std::string("A\0B", 3), 3, true, 10},
        {"AB", 0, true, 0},
        {"AB", -4, true, 0},
    };
    for (const Case& c : cases) {
        const Font& font = c.withExtras ? extra : plain;
        EXPECT_EQ(font.MeasureText(c.text.data(), c.byteCount), c.width) << c.text << " / " << c.byteCount;
    }
}

TEST_F(FontTest, LineQuadsAdvanceByGlyphWidth)
{
    TextLine line;
    line.UseFont(&extra);
    line.Build("AB", kWhite, 100.0f, 50.0f);
    ASSERT_EQ(line.VertexCount(), 8);
    const SpriteVertex* v = line.Vertices();
    EXPECT_EQ(v[0].x, 100.0f);
    // A glyph 10 wide ends at 109 and the next starts at 110, which ends at 110 + 12 - 1 = 121.
    // Downwards nothing is taken off: 50 + 16 = 66.
    EXPECT_EQ(v[1].x, 109.0f);
    EXPECT_EQ(v[4].x, 110.0f);
    EXPECT_EQ(v[5].x, 121.0f);
    EXPECT_EQ(v[0].y, 50.0f);
    EXPECT_EQ(v[3].y, 66.0f);

    i32 imageHeight = 0;
    // This call also sets imageHeight, so it has to come before the divisions below.
    const GlyphRect a = FontRects(TestDesign(true), imageHeight)['A' - kFirstGlyphByte];
    EXPECT_FLOAT_EQ(v[0].u, a.x0 / 512.0f);
    EXPECT_FLOAT_EQ(v[2].u, a.x1 / 512.0f);
    EXPECT_FLOAT_EQ(v[0].v, a.y0 / static_cast<f32>(imageHeight));
    // The bottom edge has one added and the right edge has not, in step with the corner positions.
    EXPECT_FLOAT_EQ(v[2].v, (a.y1 + 1) / static_cast<f32>(imageHeight));
}

TEST_F(FontTest, AnExtraGlyphTakesOneQuadOfTheLine)
{
    TextLine line;
    line.UseFont(&extra);
    line.Build("A" + kLongO, kWhite, 0.0f, 0.0f);
    EXPECT_EQ(line.VertexCount(), 8);
    EXPECT_EQ(line.IndexCount(), 12);
    const std::vector<u16> indices(line.Indices(), line.Indices() + line.IndexCount());
    // Corners run top left, top right, bottom right, bottom left. Each quad is two triangles, 0 1
    // 3 and 1 2 3, and the next quad's indices are 4 higher.
    EXPECT_EQ(indices, (std::vector<u16>{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}));
}

TEST_F(FontTest, ColoursAreClampedThenRounded)
{
    TextLine line;
    line.UseFont(&extra);
    const f32 rgba[4] = {0.5f, 0.2f, 1.5f, -1.0f};
    line.Build("A", rgba, 0.0f, 0.0f);
    // 0.5 * 255 = 127.5 rounds up to 128 and 0.2 gives 51, while 1.5 and -1 are held at 255 and 0.
    EXPECT_EQ(line.Vertices()[0].colour, PackArgb(128, 51, 255, 0));
    const f32 grey[4] = {0.998f, 0.002f, 0.5f, 1.0f};
    line.SetColor(grey);
    // 0.998 gives 254.49 and so 254; 0.002 gives 0.51 and so 1. Cutting off the fraction would
    // give 0 for the second.
    EXPECT_EQ(line.Vertices()[3].colour, PackArgb(254, 1, 128, 255));
}

TEST_F(FontTest, MoveAndRotateActOnTheBuiltVertices)
{
    TextLine line;
    line.UseFont(&extra);
    line.Build("AB", kWhite, 100.0f, 50.0f);
    line.MoveTo(10, 20);
    EXPECT_EQ(line.Vertices()[0].x, 10.0f);
    // MoveTo shifts the whole line by the way its first corner goes: 121 - 90 = 31.
    EXPECT_EQ(line.Vertices()[5].x, 31.0f);
    EXPECT_EQ(line.Vertices()[0].y, 20.0f);

    // The line turns about the bottom left corner of its first glyph, 10,36, which stays put. The
    // top left corner, 16 above it, goes to 16 on its right, and the bottom right corner, 9 to its
    // right, goes to 9 below, a clockwise turn with y pointing down.
    line.Rotate(static_cast<f32>(M_PI / 2));
    const SpriteVertex* v = line.Vertices();
    EXPECT_NEAR(v[3].x, 10.0f, 1e-4);
    EXPECT_NEAR(v[3].y, 36.0f, 1e-4);
    EXPECT_NEAR(v[0].x, 26.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 36.0f, 1e-4);
    EXPECT_NEAR(v[2].x, 10.0f, 1e-4);
    EXPECT_NEAR(v[2].y, 45.0f, 1e-4);
}

TEST_F(FontTest, ALineIsOneIndexedDrawWithTheFontTexture)
{
    TextLine line;
    line.UseFont(&extra);
    line.Build("AB", kWhite, 0.0f, 0.0f);
    line.Draw();
    ASSERT_EQ(environment.device.Draws().size(), 1u);
    // Both glyphs go out in one draw: two times four vertices and two times six indices.
    const DrawRecord& draw = environment.device.Draws()[0];
    EXPECT_EQ(draw.type, static_cast<u32>(PrimitiveType::TriangleList));
    EXPECT_EQ(draw.vertexFormat, 0x15u);
    EXPECT_EQ(draw.vertexCount, 8u);
    EXPECT_EQ(draw.indices.size(), 12u);
    EXPECT_EQ(draw.alphaBlend, 1u);
    EXPECT_EQ(draw.blendSource, static_cast<u32>(BlendFactor::SrcAlpha));
    EXPECT_EQ(draw.blendDestination, static_cast<u32>(BlendFactor::InvSrcAlpha));
    EXPECT_EQ(draw.textureFilter, static_cast<u32>(TextureFilter::Point));
    EXPECT_EQ(draw.textureAddress, static_cast<u32>(TextureAddress::Clamp));
    ASSERT_NE(draw.texture, nullptr);
    EXPECT_EQ(draw.texture->flags, TextureFlags::Alpha | TextureFlags::LuminanceAlpha);
}

TEST_F(FontTest, BadFontFilesLeaveAnEmptyFontThatMeasuresZeroAndDrawsNothing)
{
    const std::string good = FontBytes(TestDesign(true));
    std::string badMagic = good;
    badMagic[4] = '0';
    std::string hugeImage = good;
    // Puts a value close to the 32-bit limit into the header, so a size computed from it could
    // overflow.
    StoreU32(reinterpret_cast<u8*>(hugeImage.data()) + 5, 0xFFFFFFF0u);
    // The cuts fall in three places: inside the glyph rectangles, which start at byte 11, one byte
    // before the end, and inside the leading magic bytes.
    const std::string cases[] = {badMagic, good.substr(0, 11 + 100), good.substr(0, good.size() - 1), hugeImage,
                                 good.substr(0, 4)};
    for (const std::string& bytes : cases) {
        environment.Write("fonts\\bad.kfn", bytes);
        Font font;
        EXPECT_FALSE(font.Load("fonts\\bad.kfn"));
        EXPECT_TRUE(font.IsEmpty());
        EXPECT_EQ(font.MeasureText("AB", 2), 0);
        TextLine line;
        line.UseFont(&font);
        line.Build("AB", kWhite, 0.0f, 0.0f);
        EXPECT_TRUE(line.IsEmpty());
        // Drawing an empty line must be harmless; the check after the loop shows that nothing
        // reached the device.
        line.Draw();
    }
    Font missing;
    EXPECT_FALSE(missing.Load("fonts\\none.kfn"));
    EXPECT_TRUE(environment.device.Draws().empty());
}

TEST_F(FontTest, AGlyphWhoseRectangleLiesOutsideTheImageIsSkipped)
{
    const std::string good = FontBytes(TestDesign(true));
    Font reference;
    environment.Write("fonts\\good.kfn", good);
    ASSERT_TRUE(reference.Load("fonts\\good.kfn"));
    const i32 widthOfA = reference.MeasureText("A", 1);
    ASSERT_GT(widthOfA, 0);
    // The rectangle of 'A' (byte 65, the 34th glyph) changed; every other glyph stays as it was.
    const std::size_t rectangleOfA = 11 + 16 * ('A' - 32);
    // Each rectangle is four 32-bit numbers: left at 0, top at 4, right at 8 and bottom at 12.
    // 0xFFFFFFFF is -1 when read as signed.
    const struct {
        const char* what;
        std::size_t field;
        u32 value;
    } cases[] = {
        {"right edge past the image", 8, 4096},
        {"bottom edge past the image", 12, 4096},
        {"negative left edge", 0, 0xFFFFFFFFu},
        {"negative top edge", 4, 0xFFFFFFFFu},
        {"right edge left of the left edge", 0, 4000},
    };
    for (const auto& testCase : cases) {
        std::string bytes = good;
        StoreU32(reinterpret_cast<u8*>(bytes.data()) + rectangleOfA + testCase.field, testCase.value);
        environment.Write("fonts\\skip.kfn", bytes);
        Font font;
        EXPECT_TRUE(font.Load("fonts\\skip.kfn")) << testCase.what;
        EXPECT_FALSE(font.IsEmpty()) << testCase.what;
        // One bad rectangle costs only its own glyph: 'A' measures 0, while the font still loads
        // and 'B' and the line height are unchanged.
        EXPECT_EQ(font.MeasureText("A", 1), 0) << testCase.what;
        EXPECT_EQ(font.MeasureText("B", 1), reference.MeasureText("B", 1)) << testCase.what;
        EXPECT_EQ(font.LineHeight(), reference.LineHeight()) << testCase.what;
    }
}

TEST_F(FontTest, AFontWhoseTextureCannotBeMadeStaysEmpty)
{
    environment.device.FailTextureCreation(true);
    Font font;
    // SetUp has already loaded this same file, so the failure can only come from the texture.
    EXPECT_FALSE(font.Load("fonts\\extra.kfn"));
    EXPECT_TRUE(font.IsEmpty());
}

TEST_F(FontTest, TheTableHoldsFontsByTheirPlaceAmongFontElements)
{
    environment.Write("fonts\\fonts.xml",
                      "<fonts><font file=\"plain.kfn\"/><!-- note --><other/><font file=\"extra.kfn\"/>"
                      "<font file=\"missing.kfn\"/></fonts>");
    FontTable table;
    ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
    // Every element counts towards the size, <other> included and the note not, but only font
    // elements fill places. The fonts take 0, 1 and 2, and place 3 is left over as an empty font.
    EXPECT_EQ(table.Count(), 4);
    ASSERT_NE(table.Get(1), nullptr);
    // The number of extra glyphs tells the two loaded fonts apart.
    EXPECT_EQ(table.Get(0)->ExtraCount(), 0);
    EXPECT_EQ(table.Get(1)->ExtraCount(), 2);
    // A font that failed to load keeps its place as an empty font, so later numbers do not shift;
    // only an index outside the table gives null.
    EXPECT_TRUE(table.Get(2)->IsEmpty());
    EXPECT_TRUE(table.Get(3)->IsEmpty());
    EXPECT_EQ(table.Get(4), nullptr);
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_FALSE(FontTable().Load("fonts\\none.xml"));
}

TEST_F(FontTest, LinesTakeFontsOfTheGlobalTableByCheckedIndex)
{
    environment.Write("fonts\\fonts.xml", "<fonts><font file=\"extra.kfn\"/></fonts>");
    FontTable table;
    ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
    g_fontTable = &table;
    TextLine line;
    // 1 is the first index past the single font. A bad index leaves the line without glyphs.
    for (const i32 index : {1, -1, 1000}) {
        line.SetFont(index);
        line.Build("AB", kWhite, 0.0f, 0.0f);
        EXPECT_TRUE(line.IsEmpty()) << index;
    }
    line.SetFont(0);
    line.Build("AB", kWhite, 0.0f, 0.0f);
    EXPECT_EQ(line.VertexCount(), 8);
    // The table is local to this test, so the global pointer is cleared before it goes out of
    // scope.
    g_fontTable = nullptr;
}

}  // namespace
