/*
 * Checks text entry without a real screen: the long edit field, the short field that passes the
 * focus along, and the on-screen typewriter. Pages are parsed from markup strings, characters and
 * keys are sent through the page to the focused control, and the tests then read the control's
 * state, its recorded draws or the journal of handler calls. TypewriterTest builds on
 * TextEntryTest and adds the keyboard images and a field for the keys to type into. Most expected
 * positions follow from glyphs 10 pixels wide and from the corner given in the markup.
 */
#include "gui/GuiAEdit.h"
#include "gui/GuiAWriter.h"
#include "gui/GuiEdit.h"
#include "graphics/JpegCodec.h"
#include "platform/DataBuffer.h"
#include "tests/gui/ControlPageTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gui_test;

// 51 pixels wide: five 10-pixel glyphs fit.
const char* const kNarrowEdit = "<edit id=\"1\" pos=\"100,100\" size=\"51,20\"><properties len=\"8\"/></edit>";

// A step of a table: a text typed, a navigation key (> 0) or Backspace (key 0, count times).
struct Step {
    std::string typed;
    // Values of zero or less mean that the step presses no navigation key.
    i32 key = -1;
    i32 backspaces = 0;
};

// Caret and view are byte offsets into the text, and viewEnd is one past the last shown byte:
// "abc" fully shown is 0 to 3.
struct EditCase {
    const char* name;
    std::vector<Step> steps;
    std::string text;
    i32 caret;
    i32 viewStart;
    i32 viewEnd;
};

Step Typed(const std::string& text)
{
    return {text, -1, 0};
}

Step Key(const i32 key)
{
    return {"", key, 0};
}

Step Backspaces(const i32 count)
{
    return {"", -1, count};
}

class TextEntryTest : public ControlPageTest {
protected:
    // Typed text goes first, then the key, then the Backspaces. The three helpers above fill just
    // one part each, so a mixed sequence is written as several steps.
    static void Run(GuiScreen& target, const Step& step)
    {
        for (const char ch : step.typed) {
            target.OnChar(static_cast<u8>(ch));
        }
        if (step.key > 0) {
            target.OnKey(step.key);
        }
        for (i32 index = 0; index < step.backspaces; ++index) {
            // Backspace travels as a character through OnChar, while the arrows, Home, End and
            // Delete use OnKey.
            target.OnChar(kBackspaceChar);
        }
    }
};

TEST_F(TextEntryTest, TheFieldsViewFollowsTheCaret)
{
    // Five glyphs fit and eight bytes are allowed. "abcdef" puts the caret at 6, so the view moves
    // to 1 to 6; of ten typed letters the last two are refused, leaving 3 to 8. Home pulls the
    // view back to 0 to 5. Deleting five of "abcdefg" from the view 2 to 7 leaves the caret at 2,
    // and the view starts at 1 so that the "b" before the caret stays visible.
    const std::vector<EditCase> cases = {
        {"three letters", {Typed("abc")}, "abc", 3, 0, 3},
        {"the sixth letter scrolls", {Typed("abcdef")}, "abcdef", 6, 1, 6},
        {"the ninth letter is refused", {Typed("abcdefghij")}, "abcdefgh", 8, 3, 8},
        {"home shows the start", {Typed("abcdefg"), Key(kEditKeyHome)}, "abcdefg", 0, 0, 5},
        {"end shows the end again", {Typed("abcdefg"), Key(kEditKeyHome), Key(kEditKeyEnd)}, "abcdefg", 7, 2, 7},
        {"insert before the caret", {Typed("abc"), Key(kEditKeyLeft), Key(kEditKeyLeft), Typed("X")}, "aXbc", 2, 0, 4},
        {"left stops at the start", {Typed("ab"), Key(kEditKeyHome), Key(kEditKeyLeft)}, "ab", 0, 0, 2},
        {"right stops at the end", {Typed("ab"), Key(kEditKeyRight)}, "ab", 2, 0, 2},
        {"delete keeps the view inside the text", {Typed("abc"), Key(kEditKeyHome), Key(kEditKeyDelete)}, "bc", 0, 0, 2},
        {"delete at the end does nothing", {Typed("abc"), Key(kEditKeyDelete)}, "abc", 3, 0, 3},
        {"backspace at the start does nothing", {Typed("abc"), Key(kEditKeyHome), Backspaces(1)}, "abc", 0, 0, 3},
        {"backspace in the middle", {Typed("abcd"), Key(kEditKeyLeft), Backspaces(1)}, "abd", 2, 0, 3},
        {"backspace keeps a letter in view", {Typed("abcdefg"), Backspaces(5)}, "ab", 2, 1, 2},
        {"backspace to empty", {Typed("abc"), Backspaces(4)}, "", 0, 0, 0},
        {"control characters are ignored", {Typed("a\nb\x1b")}, "ab", 2, 0, 2},
        {"code page 1250 letters are single bytes", {Typed("\xE1\xE9\xF5")}, "\xE1\xE9\xF5", 3, 0, 3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each row keeps text, caret and scroll position from carrying over.
        GuiScreen fresh(*new RecordingHandler("fresh", journal));
        ASSERT_TRUE(ParsePage(fresh, kNarrowEdit));
        GuiEdit& edit = *dynamic_cast<GuiEdit*>(fresh.ControlById(1));
        // Typed characters go to the focused control, so without the focus the row would test
        // nothing.
        ASSERT_TRUE(edit.HasFocus());
        for (const Step& step : c.steps) {
            Run(fresh, step);
        }
        EXPECT_EQ(edit.Text(), c.text);
        EXPECT_EQ(edit.Caret(), c.caret);
        EXPECT_EQ(edit.ViewStart(), c.viewStart);
        EXPECT_EQ(edit.ViewEnd(), c.viewEnd);
        // The line shows the view; the caret stands after the shown bytes before it.
        EXPECT_EQ(GlyphCount(edit.Line()), c.viewEnd - c.viewStart);
        // For "abcdef" the caret is at 6 and the view starts at 1, which gives 100 + 10 * 5 = 150,
        // still inside the 51-pixel field.
        EXPECT_EQ(edit.CaretX(), static_cast<f32>(100 + kGlyphWidth * (c.caret - c.viewStart)));
    }
}

// No single offset maps these letters: 0xE1 drops by 0x20 to 0xC1, 0x9A by 0x10 to 0x8A, and 0xB9
// by 0x14 to 0xA5. The bytes 0xF7 and 0xFF sit among the lower-case letters yet have to stay as
// they are. The attribute value is also accepted in capitals.
TEST_F(TextEntryTest, UpperCaseCoversTheCodePagesLetters)
{
    Parse("<edit id=\"1\" pos=\"0,0\" size=\"400,20\"><properties upper=\"TRUE\"/></edit>");
    // a, a acute, o double acute, s caron, l stroke, a ogonek, z dot; the division sign, digits
    // and the dot above are not letters.
    Type("a\xE1\xF5\x9A\xB3\xB9\xBF\xF7\x31\xFF");
    // The digit 1 is written as \x31 because a plain 1 after \xF7 would be read as part of the
    // same hex escape.
    EXPECT_EQ(ControlOf<GuiEdit>(1).Text(), "A\xC1\xD5\x8A\xA3\xA5\xAF\xF7\x31\xFF");
}

TEST_F(TextEntryTest, APasswordFieldShowsStarsAndIgnoresTheArrows)
{
    Parse("<edit id=\"1\" pos=\"100,100\" size=\"200,20\"><properties password=\"true\"/></edit>");
    GuiEdit& edit = ControlOf<GuiEdit>(1);
    Type("abc");
    page.OnKey(kEditKeyLeft);
    page.OnKey(kEditKeyHome);
    EXPECT_EQ(edit.Caret(), 3);
    EXPECT_EQ(edit.ShownText(), "***");
    // The filler makes a missing terminator visible: without one, the comparison would run on into
    // the x bytes.
    char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // The count leaves out the terminator, so 7 is the most an 8-byte buffer can take.
    EXPECT_EQ(page.SendMessage(1, kEditGetText, 7, reinterpret_cast<intptr_t>(out)), 0);
    EXPECT_STREQ(out, "abc");
    // A count of 2 writes "ab" and a zero over the old "c".
    page.SendMessage(1, kEditGetText, 2, reinterpret_cast<intptr_t>(out));
    EXPECT_STREQ(out, "ab");
}

TEST_F(TextEntryTest, MessagesSetTheTextAndLeaveTheFocusOrder)
{
    Parse(std::string(kNarrowEdit) + "<edit id=\"2\" pos=\"100,200\" size=\"200,20\"/>");
    GuiEdit& first = ControlOf<GuiEdit>(1);
    GuiEdit& second = ControlOf<GuiEdit>(2);
    // Text set by message obeys the same limits as typed text: eight of the eleven bytes are kept,
    // the caret goes to the end and the view shows the last five, 3 to 8.
    page.SendMessage(1, kEditSetText, 0, reinterpret_cast<intptr_t>("hello world"));
    EXPECT_EQ(first.Text(), "hello wo");
    EXPECT_EQ(first.Caret(), 8);
    EXPECT_EQ(first.ViewEnd(), 8);
    EXPECT_EQ(first.ViewStart(), 3);
    // A null text pointer clears the field.
    page.SendMessage(1, kEditSetText, 0, 0);
    EXPECT_EQ(first.Text(), "");
    EXPECT_EQ(first.ViewStart(), 0);

    // Leaving makes the field unfocusable and hands its focus to the next field.
    EXPECT_EQ(page.SendMessage(1, kEditLeave, 0, 0), 0);
    EXPECT_FALSE(first.IsFocusable());
    EXPECT_FALSE(first.HasFocus());
    EXPECT_TRUE(second.HasFocus());
    // Leaving without the focus passes nothing on.
    page.SendMessage(1, kEditLeave, 0, 0);
    EXPECT_TRUE(second.HasFocus());
}

TEST_F(TextEntryTest, TheCaretIsDrawnOnlyWithTheFocus)
{
    Parse(std::string(kNarrowEdit) + "<edit id=\"2\" pos=\"100,200\" size=\"200,20\"/>");
    Type("ab");
    std::vector<DrawRecord> draws = DrawsOf(ControlOf<GuiEdit>(1));
    // The text comes first, then the caret as an untextured line.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].type, static_cast<u32>(PrimitiveType::LineList));
    EXPECT_EQ(draws[1].texture, nullptr);
    const std::vector<ColourVertex> caret = draws[1].VerticesAs<ColourVertex>();
    ASSERT_EQ(caret.size(), 2u);
    // Two glyphs from the left edge give 100 + 20 = 120. The line runs from 102 to 118, two pixels
    // short of the 20-pixel field at both ends.
    EXPECT_EQ(caret[0].x, 120.0f);
    EXPECT_EQ(caret[0].y, 102.0f);
    EXPECT_EQ(caret[1].y, 118.0f);
    // Tab moves the focus to the second field, which leaves the text as the first one's only draw.
    page.OnChar(kTabChar);
    EXPECT_EQ(DrawsOf(ControlOf<GuiEdit>(1)).size(), 1u);
}

TEST_F(TextEntryTest, LengthsAreKeptInBounds)
{
    Parse("<edit id=\"1\" pos=\"0,0\" size=\"400,20\"><properties len=\"-5\"/></edit>"
          "<edit id=\"2\" pos=\"0,40\" size=\"400,20\"><properties len=\"999999999\"/></edit>");
    // A negative length becomes 0, and such a field accepts no letter at all; an excessive one is
    // cut to kEditLongest.
    EXPECT_EQ(ControlOf<GuiEdit>(1).MaxLength(), 0);
    EXPECT_EQ(ControlOf<GuiEdit>(2).MaxLength(), kEditLongest);
    Type("abc");
    EXPECT_EQ(ControlOf<GuiEdit>(1).Text(), "");
}

const char* const kShortFields = "<aedit id=\"1\" pos=\"100,100\" size=\"100,20\"><properties len=\"4\"/></aedit>"
                                 "<aedit id=\"2\" pos=\"100,140\" size=\"100,20\"><properties len=\"4\"/></aedit>";

TEST_F(TextEntryTest, AShortFieldHandsTheFocusOnWhenFullAndBackWhenEmpty)
{
    Parse(kShortFields);
    GuiAEdit& first = ControlOf<GuiAEdit>(1);
    GuiAEdit& second = ControlOf<GuiAEdit>(2);
    EXPECT_EQ(first.ShownText(), "|");
    Type("ab");
    EXPECT_EQ(first.ShownText(), "ab|");
    // The caret mark counts as a glyph here, so "ab|" is 30 pixels wide.
    EXPECT_EQ(first.TextWidth(), 30);
    // The fourth letter fills the field and passes the focus on, so the first field loses its
    // mark.
    Type("cd");
    EXPECT_EQ(first.ShownText(), "abcd");
    EXPECT_TRUE(second.HasFocus());
    EXPECT_EQ(second.ShownText(), "|");
    Type("x");
    // Erasing the last letter keeps the focus in the second field. Only the next Backspace, on an
    // already empty field, returns it, and that one deletes nothing from the first field.
    page.OnChar(kBackspaceChar);
    EXPECT_EQ(second.ShownText(), "|");
    EXPECT_TRUE(second.HasFocus());
    page.OnChar(kBackspaceChar);
    EXPECT_TRUE(first.HasFocus());
    EXPECT_EQ(first.ShownText(), "abcd|");
    page.OnChar(kBackspaceChar);
    EXPECT_EQ(first.Text(), "abc");

    char out[8] = {};
    page.SendMessage(1, kAEditGetText, 7, reinterpret_cast<intptr_t>(out));
    EXPECT_STREQ(out, "abc");
    // The message cuts the text to four letters, and no mark follows because the first field has
    // the focus.
    page.SendMessage(2, kAEditSetText, 0, reinterpret_cast<intptr_t>("longer"));
    EXPECT_EQ(second.ShownText(), "long");
}

TEST_F(TextEntryTest, AShortFieldRefusesWhatPassesItsWidth)
{
    Parse("<aedit id=\"1\" pos=\"100,100\" size=\"35,20\"><properties len=\"10\" upper=\"true\" rotate=\"90\"/></aedit>");
    GuiAEdit& field = ControlOf<GuiAEdit>(1);
    Type("abc\t");
    // The mark takes its share of the 35 pixels: "AB|" needs 30 and fits, while "ABC|" would need
    // 40. The tab adds no character.
    EXPECT_EQ(field.Text(), "AB");
    // Turned by a right angle about its first glyph's bottom left corner: the text runs down.
    const SpriteVertex* const vertices = field.Line().Vertices();
    EXPECT_NEAR(vertices[4].x, vertices[0].x, 0.01f);
    EXPECT_GT(vertices[4].y, vertices[0].y);
}

class TypewriterTest : public TextEntryTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, and both images have to be written before Parse, because the
        // typewriter loads them with the page.
        TextEntryTest::SetUp();
        environment.Write("system\\writer\\typewriter.kim", KimBytes(300, 210, kBlue));
        DataBuffer keys;
        ASSERT_TRUE(JpegCodec().Encode(keys, SolidBitmap(256, 256, kGreen)));
        environment.Write("system\\writer\\buttons.jpg",
                          std::string(reinterpret_cast<const char*>(keys.Data()), keys.Size()));
        // The field comes first and gets the focus. The typewriter stands at (100, 300), which is
        // why the tests write points as 100 + x, 300 + y in keyboard coordinates.
        Parse("<edit id=\"1\" pos=\"0,0\" size=\"400,20\"/><awriter id=\"2\" pos=\"100,300\"/>");
    }

    GuiAWriter& Writer() { return ControlOf<GuiAWriter>(2); }
};

TEST_F(TypewriterTest, KeysTypeIntoTheFocusedField)
{
    // The markup gives no size; it comes from the 300 by 210 keyboard image.
    EXPECT_EQ(Writer().Width(), 300);
    EXPECT_EQ(Writer().Height(), 210);
    // a, b, the line feed key, Backspace, the upper-case S, a press between keys.
    Click(100 + 30, 300 + 70);
    Click(100 + 70, 300 + 70);
    // The line feed reaches the field as a control character and is ignored there, although the
    // handler still receives its event.
    Click(100 + 200, 300 + 180);
    EXPECT_EQ(ControlOf<GuiEdit>(1).Text(), "ab");
    Click(100 + 140, 300 + 180);
    EXPECT_EQ(ControlOf<GuiEdit>(1).Text(), "a");
    Click(100 + 280, 300 + 95);
    Click(100 + 5, 300 + 5);
    EXPECT_EQ(ControlOf<GuiEdit>(1).Text(), "aS");
    // The wide key, just right of the edge it shares with Backspace.
    Click(100 + 163, 300 + 172);
    Click(100 + 161, 300 + 200);
    EXPECT_EQ(ControlOf<GuiEdit>(1).Text(), "a");
    // Eight clicks give seven events, since the press at (5, 5) hits no key.
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(2,97)", "page:OnEvent(2,98)", "page:OnEvent(2,10)",
                                 "page:OnEvent(2,8)", "page:OnEvent(2,83)", "page:OnEvent(2,10)",
                                 "page:OnEvent(2,8)"}));
    // The handler hears every key as a typed character.
    EXPECT_EQ(EntriesOf(journal, "page:OnChar"),
              (Journal{"page:OnChar(97)", "page:OnChar(98)", "page:OnChar(10)", "page:OnChar(8)", "page:OnChar(83)",
                       "page:OnChar(10)", "page:OnChar(8)"}));
}

TEST_F(TypewriterTest, EdgesAreInclusiveAndTheLaterKeyInTheTableWins)
{
    // The release at the end lets each probe start with no key down, and KeyCode is read only
    // while one is held.
    const auto codeAt = [this](const i32 x, const i32 y) {
        page.OnMouseMove(100 + x, 300 + y);
        page.OnMouseDown(1, 100 + x, 300 + y);
        const i32 code = Writer().IsKeyDown() ? Writer().KeyCode() : -1;
        page.OnMouseUp(100 + x, 300 + y);
        return code;
    };
    for (const AWriterKey& key : GuiAWriterKeys) {
        // Asking for the centre of each key also shows that no other key in the table takes it
        // over.
        EXPECT_EQ(codeAt(key.x + key.w / 2, key.y + key.h / 2), key.code) << "the centre of key " << key.code;
    }
    struct Case {
        i32 x;
        i32 y;
        i32 code;
    };
    // Neighbouring points pin the borders: at y 89 the code changes from n at x 147 to e at 148,
    // and at y 201 x 22 still hits the key with code 9 while 21 hits nothing.
    const Case cases[] = {
        {148, 89, 'e'}, {155, 89, 'e'}, {162, 89, 'e'}, {147, 89, 'n'}, {162, 172, 8},
        {163, 201, 10}, {134, 201, 8},  {22, 201, 9},   {21, 201, -1},  {5, 5, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codeAt(c.x, c.y), c.code) << c.x << "," << c.y;
    }
}

TEST_F(TypewriterTest, APressedKeyShowsItsLookFromTheKeyImage)
{
    // Taken before the press, so that the highlight can be recognised as exactly one more draw,
    // placed last.
    const std::size_t keyboardDraws = DrawsOf(Writer()).size();
    ASSERT_GT(keyboardDraws, 0u);
    page.OnMouseMove(100 + 30, 300 + 70);
    page.OnMouseDown(1, 100 + 30, 300 + 70);
    ASSERT_TRUE(Writer().IsKeyDown());
    EXPECT_EQ(Writer().KeyCode(), 'a');
    // "a" is the key at (22, 60), 42 by 29, whose look is at (0, 116).
    const TexturedVertex* const quad = Writer().Highlight();
    EXPECT_EQ(quad[0].x, 122.0f);
    EXPECT_EQ(quad[0].y, 360.0f);
    // The far corner lies at width - 1 and height - 1, 41 and 28 pixels on, while the texture
    // coordinates span the full 42 texels.
    EXPECT_EQ(quad[3].x, 122.0f + 41.0f);
    EXPECT_EQ(quad[3].y, 360.0f + 28.0f);
    EXPECT_FLOAT_EQ(quad[0].v, 116.0f / 256.0f);
    EXPECT_FLOAT_EQ(quad[3].u, 42.0f / 256.0f);
    const std::vector<DrawRecord> draws = DrawsOf(Writer());
    ASSERT_EQ(draws.size(), keyboardDraws + 1);
    EXPECT_EQ(draws.back().vertexFormat, kTexturedVertexFormat);
    ASSERT_NE(draws.back().texture, nullptr);
    // JPEG coding can shift the green slightly, so the pixel is matched to the nearest plain
    // colour.
    EXPECT_EQ(NearestSolid(draws.back().texture->PixelAt(10, 10)), kGreen);
    page.OnMouseUp(100 + 30, 300 + 70);
    EXPECT_EQ(DrawsOf(Writer()).size(), keyboardDraws);
}

TEST_F(TypewriterTest, ItSlidesOutAndInOverHalfASecond)
{
    EXPECT_EQ(page.SendMessage(2, kAWriterSlideOut, 1, 0), 0);
    clock.Advance(0.25);
    std::vector<DrawRecord> draws = DrawsOf(Writer());
    ASSERT_FALSE(draws.empty());
    // Half of the half second has passed, so the keyboard has moved half its width, 150 of 300
    // pixels, to the right.
    EXPECT_EQ(draws[0].VerticesAs<SpriteVertex>()[0].x, 100.0f + 150.0f);
    // The total of 0.55 seconds is past the end of the slide; from then on nothing is drawn and
    // clicks have no effect.
    clock.Advance(0.3);
    EXPECT_TRUE(DrawsOf(Writer()).empty());
    EXPECT_EQ(Writer().SlideState(), kAWriterStill);
    Click(100 + 30, 300 + 70);
    EXPECT_TRUE(Events().empty());

    page.SendMessage(2, kAWriterSlideIn, 1, 0);
    clock.Advance(0.125);
    draws = DrawsOf(Writer());
    ASSERT_FALSE(draws.empty());
    // Sliding in starts 300 pixels to the right. After a quarter of the time 75 are covered and
    // 225 remain.
    EXPECT_EQ(draws[0].VerticesAs<SpriteVertex>()[0].x, 100.0f + 225.0f);
    // No key while it slides.
    Click(100 + 30, 300 + 70);
    EXPECT_TRUE(Events().empty());
    clock.Advance(0.5);
    EXPECT_EQ(DrawsOf(Writer())[0].VerticesAs<SpriteVertex>()[0].x, 100.0f);
    Click(100 + 30, 300 + 70);
    EXPECT_EQ(Events(), Journal{"page:OnEvent(2,97)"});

    // With 0 instead of 1 the typewriter disappears at once, without the clock moving.
    page.SendMessage(2, kAWriterSlideOut, 0, 0);
    EXPECT_TRUE(DrawsOf(Writer()).empty());
}

TEST_F(TypewriterTest, TheKeyImageGoesWithThePage)
{
    // The key image is recognised by its size. The device keeps the records of released textures,
    // so the list grows when the page is shown again: entry 0 is the released one and entry 1 its
    // replacement.
    const auto keyImages = [&] {
        std::vector<std::shared_ptr<TextureRecord>> out;
        for (const auto& texture : environment.device.Textures()) {
            if (texture->width == 256 && texture->height == 256) {
                out.push_back(texture);
            }
        }
        return out;
    };
    ASSERT_EQ(keyImages().size(), 1u);
    page.Hide();
    EXPECT_TRUE(keyImages()[0]->released);
    page.Show();
    ASSERT_EQ(keyImages().size(), 2u);
    EXPECT_FALSE(keyImages()[1]->released);
}

}  // namespace
