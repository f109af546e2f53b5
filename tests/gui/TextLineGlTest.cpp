/*
 * Draws one line of text through GL and compares the frame with the font's own image, glyph by
 * glyph. The same font file is read twice: one Font draws, while the other supplies the glyph
 * boxes and raw pixels that serve as the expected result.
 */
#include "gui/Font.h"
#include "gui/TextLine.h"
#include "platform/Bitmap.h"
#include "platform/FileHandle.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class TextLineGlTest : public gl_test::WrittenGuiGlTest {
protected:
    void WriteData() const override { ASSERT_NO_FATAL_FAILURE(WriteFont()); }
};

// White text on black shows the font image itself: each glyph's texels land one for one on the
// pixels from its pen position (its last column is the spacing the quad leaves out), so a
// one-pixel stem stays one column at full intensity.
TEST_F(TextLineGlTest, ADrawnLineShowsTheFontImageTexelForTexel)
{
    constexpr const char* kFontPath = "fonts\\sans.kfn";
    Font font;
    ASSERT_TRUE(font.Load(kFontPath));
    Font reader;
    Bitmap image;
    FileHandle file;
    ASSERT_TRUE(file.Open(kFontPath));
    ASSERT_TRUE(reader.Read(file, image));

    const std::string text = "Til lit TIL";
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    constexpr i32 kPenX = 100;
    constexpr i32 kPenY = 200;
    TextLine line;
    line.UseFont(&font);
    // Whole-number pen coordinates keep texels aligned with pixels; a fraction would blur the
    // stems.
    line.Build(text, white, static_cast<f32>(kPenX), static_cast<f32>(kPenY));
    root->SetViewport(0, 0, 800, 600, &input);
    ASSERT_NO_FATAL_FAILURE(DrawFrame([&line] { line.Draw(); }, "gui", "text_line.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);

    i32 pen = kPenX;
    i32 mismatches = 0;
    i32 litPixels = 0;
    for (const char character : text) {
        const Glyph& glyph = *reader.GlyphOfByte(static_cast<u8>(character));
        // Texture coordinates are fractions of the image size, and the product can fall just short
        // of a whole number. Rounding avoids losing a texel, as truncating 36.99 to 36 would.
        const i32 glyphX = static_cast<i32>(std::lround(glyph.uMin * static_cast<f32>(image.Width())));
        const i32 glyphY = static_cast<i32>(std::lround(glyph.vMin * static_cast<f32>(image.Height())));
        for (i32 row = 0; row < glyph.height; ++row) {
            const u8* const texels = image.Pixels() + (glyphY + row) * image.Pitch();
            for (i32 column = 0; column + 1 < glyph.width; ++column) {
                const u8* const texel = texels + (glyphX + column) * (image.Bpp() / 8);
                const i32 level = (texel[0] + texel[1] + texel[2]) / 3;
                const render_test::Rgb drawn = screen.At(pen + column, kPenY + row);
                litPixels += level > 0 ? 1 : 0;
                // The counter rises only on a mismatch. The first ten are reported, and the rest
                // are just counted.
                if (!render_test::Near(drawn, {level, level, level}, 1) && ++mismatches <= 10) {
                    ADD_FAILURE() << "'" << character << "' column " << column << " row " << row << ": " << drawn
                                  << " where the font image holds " << level;
                }
            }
        }
        // The pen advances by the full width, including the spacing column the loop skipped.
        pen += glyph.width;
    }
    // A blank font image would match a blank screen, so some lit texels are required.
    EXPECT_GT(litPixels, 0);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
