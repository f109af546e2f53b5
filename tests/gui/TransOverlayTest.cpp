/*
 * Drives the translation overlay and the picture book through parsed pages, using mask sets, texts
 * and pictures written into the fixture's environment. A mask set gives places and JPEG masks by
 * id, a texts file gives the words by the same id, and setting a language joins the two into
 * regions. Mouse moves then choose the current region, and the recorded draws show what reaches
 * the screen. The book fixture builds on the overlay one, because a book page with a mask gets an
 * overlay of its own. The order matters: parse, set the language, then move the mouse.
 */
#include "graphics/JpegCodec.h"
#include "gui/ColourVertex.h"
#include "gui/GuiABook.h"
#include "gui/GuiATrans.h"
#include "gui/TransData.h"
#include "platform/DataBuffer.h"
#include "tests/gui/ControlPageTest.h"
#include "tools/common/FlatPictures.h"
#include "tools/common/ToolFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gui_test;

// A JPEG of the picture, as the mask tool codes it.
std::vector<u8> JpegOf(const Bitmap& picture)
{
    DataBuffer coded;
    JpegCodec codec;
    // JPEG is lossy, so a mask's white may come back slightly off; the tests compare decoded
    // pixels through NearestSolid.
    codec.SetQuality(95);
    EXPECT_TRUE(codec.Encode(coded, picture));
    return {coded.Data(), coded.Data() + coded.Size()};
}

// The position is the mask's top left corner on the page; its size is not in the record and comes
// from the decoded JPEG.
MaskRecord Record(const u8 id, const u16 x, const u16 y, const Bitmap& mask)
{
    return {id, x, y, JpegOf(mask)};
}

std::string MaskSetBytes(const std::vector<MaskRecord>& records)
{
    std::vector<u8> out;
    EXPECT_TRUE(SerializeMaskSet(records, out));
    return AsString(out);
}

// 64 by 32: the left half set, the right half clear.
Bitmap HalfMask()
{
    // The edge at x = 32 falls on a JPEG block boundary, so coding does not smear the set half
    // into the clear one and hits beside the edge stay exact.
    return PaintedBitmap(64, 32, [](const i32 x, i32) { return x < 32 ? 0xFFFFFFu : 0u; });
}

// A refused set expects 0 records, so a failed read must not hand back the records it parsed
// before the fault.
struct ReadCase {
    const char* name;
    std::string bytes;
    bool valid;
    std::size_t records;
};

TEST(MaskSetTest, CountsAndSizesAreCheckedAgainstTheBytes)
{
    // The layout is a 5-byte magic, a 16-bit count at 5, then records of id (1 byte), x and y (2
    // each), image size (4) and the image. These three take 12, 9 and 10 bytes, 38 with the 7 in
    // front. The empty image and y = 65535 are the edges of their fields.
    const std::string good = MaskSetBytes({{1, 10, 20, {1, 2, 3}}, {9, 0, 65535, {}}, {2, 5, 6, {7}}});
    std::string zeroCount = good;
    zeroCount[5] = 0;
    zeroCount[6] = 0;
    std::string moreRecords = good;
    // The count says 4 while the bytes end after the third record.
    moreRecords[5] = 4;
    std::string hugeImage = good;
    // The first record starts at 7 and its image size at 7 + 5; offset 3 is the high byte of that
    // little-endian size, so 3 becomes 0x7F000003.
    hugeImage[7 + 5 + 3] = '\x7F';
    std::string otherMagic = good;
    otherMagic[4] = '1';
    const std::vector<ReadCase> cases = {
        {"three records", good, true, 3},
        {"trailing bytes are left", good + "xyz", true, 3},
        {"a count of 0", zeroCount, false, 0},
        {"more records than bytes", moreRecords, false, 0},
        {"an image past the end", hugeImage, false, 0},
        {"cut inside the last record", good.substr(0, good.size() - 1), false, 0},
        {"cut inside a record header", good.substr(0, 7 + 4), false, 0},
        {"only the magic", good.substr(0, 5), false, 0},
        {"another magic", otherMagic, false, 0},
        {"nothing", "", false, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> bytes(c.bytes.begin(), c.bytes.end());
        ByteStream stream(bytes);
        std::vector<MaskRecord> records;
        EXPECT_EQ(ReadMaskSet(stream, records), c.valid);
        EXPECT_EQ(records.size(), c.records);
    }
    // The values are checked on a second read of the good bytes, since the loop above compares
    // just the result and the count.
    const std::vector<u8> bytes(good.begin(), good.end());
    ByteStream stream(bytes);
    std::vector<MaskRecord> records;
    ASSERT_TRUE(ReadMaskSet(stream, records));
    EXPECT_EQ(records[0].id, 1);
    EXPECT_EQ(records[0].x, 10);
    EXPECT_EQ(records[0].y, 20);
    EXPECT_EQ(records[0].image, (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(records[1].y, 65535);
    EXPECT_TRUE(records[1].image.empty());
    // The writer refuses an empty set, which matches the reader's refusal of a count of 0.
    std::vector<u8> none;
    EXPECT_FALSE(SerializeMaskSet({}, none));
}

class TransOverlayTest : public ControlPageTest {
protected:
    void SetUp() override
    {
        ControlPageTest::SetUp();
        // Region 1 at (100, 100), its left half set; region 2 over it at (120, 110), all set; a
        // record without a text between them.
        environment.Write("pics\\sign.ksm",
                          MaskSetBytes({Record(1, 100, 100, HalfMask()), Record(7, 0, 0, SolidBitmap(800, 600, kWhite)),
                                        Record(2, 120, 110, SolidBitmap(64, 64, kWhite))}));
        // Id 7 belongs to a note, not a subtitle, so its mask must not become a region. That mask
        // covers the whole page, so a region made from it would show up as a hit at (10, 10).
        environment.Write("pics\\sign_hu.xml", "<texts><subtitle id=\"1\" text=\"First sign\"/><note id=\"7\"/>"
                                               "<subtitle id=\"2\" text=\"Second^sign\"/></texts>");
        // English has a text for id 2 alone, which leaves mask 1 without a region in that
        // language.
        environment.Write("pics\\sign_en.xml", "<texts><subtitle id=\"2\" text=\"Only the second\"/></texts>");
    }

    // The language goes as a pointer inside the message's integer parameter, so the receiver has
    // to read it back as a C string.
    void ParseOverlay()
    {
        Parse("<atrans id=\"6\" pos=\"0,0\" size=\"800,600\"><mask name=\"sign\"/></atrans>");
        page.SendMessage(6, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("hu"));
    }

    GuiATrans& Overlay() { return ControlOf<GuiATrans>(6); }

    // Goes through the page, so the hit test runs on the same path as a real mouse move.
    i32 RegionAtMouse(const i32 x, const i32 y)
    {
        page.OnMouseMove(x, y);
        return Overlay().CurrentRegion();
    }
};

// A region of -1 means that no region is hit.
struct HitCase {
    i32 x;
    i32 y;
    i32 region;
};

TEST_F(TransOverlayTest, TheMouseFindsTheFirstRegionWhoseMaskIsSet)
{
    // Region 1 covers x 100 to 163 and y 100 to 131, region 2 covers x 120 to 183 and y 110 to
    // 173; right and bottom are exclusive, hence 164 and 174.
    ParseOverlay();
    ASSERT_EQ(Overlay().RegionCount(), 2);
    EXPECT_EQ(Overlay().Region(0).right, 164);
    EXPECT_EQ(Overlay().Region(1).bottom, 174);
    // (125, 120) lies in both masks and goes to region 1. (150, 120) is 50 pixels into region 1,
    // in its clear half, so the search goes on to region 2. (150, 105) is in that clear half too,
    // but above region 2. The second row tests the first and last pixels against their outside
    // neighbours.
    const std::vector<HitCase> cases = {
        {110, 110, 1}, {125, 120, 1}, {150, 120, 2}, {150, 105, -1}, {10, 10, -1},
        {100, 100, 1}, {99, 100, -1}, {183, 173, 2}, {184, 173, -1}, {183, 174, -1},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(RegionAtMouse(c.x, c.y), c.region) << c.x << "," << c.y;
    }
    page.OnMouseMove(110, 110);
    Overlay().OnMouseLeave();
    EXPECT_EQ(Overlay().CurrentRegion(), -1);
}

TEST_F(TransOverlayTest, AHitRegionIsBrightenedAndItsTextShownAtTheMouse)
{
    ParseOverlay();
    EXPECT_TRUE(DrawsOf(Overlay()).empty());
    page.OnMouseMove(150, 120);
    ASSERT_EQ(Overlay().CurrentRegion(), 2);
    // The ^ in the text breaks the line, so "Second^sign" makes two lines.
    EXPECT_EQ(Overlay().TextBox().LineCount(), 2);
    const std::vector<DrawRecord> draws = DrawsOf(Overlay());
    // The draws come in the order highlight, text box, then one for each of the two lines.
    ASSERT_EQ(draws.size(), 4u);
    const SpriteVertex highlight = draws[0].VerticesAs<SpriteVertex>()[0];
    EXPECT_EQ(highlight.x, 120.0f);
    EXPECT_EQ(highlight.y, 110.0f);
    // With both blend factors One the mask is added to the picture: where it is white each colour
    // channel rises by 26, and where it is black nothing changes.
    EXPECT_EQ(highlight.colour, PackArgb(26, 26, 26, 26));
    EXPECT_EQ(draws[0].blendSource, static_cast<u32>(BlendFactor::One));
    EXPECT_EQ(draws[0].blendDestination, static_cast<u32>(BlendFactor::One));
    EXPECT_EQ(NearestSolid(draws[0].texture->PixelAt(5, 5)), kWhite);
    const ColourVertex box = draws[1].VerticesAs<ColourVertex>()[0];
    // The box starts 16 pixels right of and below the mouse: 150 + 16 and 120 + 16. The text is
    // inset by 4 more, which gives 170 and 140, and the second line sits one glyph height lower.
    EXPECT_EQ(box.x, 166.0f);
    EXPECT_EQ(box.y, 136.0f);
    EXPECT_EQ(box.colour, PackArgb(0, 0, 0, 128));
    EXPECT_EQ(draws[1].blendSource, static_cast<u32>(BlendFactor::SrcAlpha));
    EXPECT_EQ(draws[2].VerticesAs<SpriteVertex>()[0].x, 170.0f);
    EXPECT_EQ(draws[3].VerticesAs<SpriteVertex>()[0].y, 140.0f + kGlyphHeight);

    // Near the corner of a smaller overlay the box stays inside it.
    GuiScreen small(*new RecordingHandler("small", journal));
    ASSERT_TRUE(ParsePage(small, "<atrans id=\"8\" pos=\"0,0\" size=\"200,180\"><mask name=\"sign\"/></atrans>"));
    GuiATrans& corner = *dynamic_cast<GuiATrans*>(small.ControlById(8));
    corner.LoadLanguage("hu");
    // A drag picks the region as a plain move does. From (183, 173) the box would start at (199,
    // 189), outside the 200 by 180 overlay.
    corner.OnMouseDrag(183, 173);
    ASSERT_EQ(corner.CurrentRegion(), 2);
    const std::vector<DrawRecord> cornerDraws = DrawsOf(corner);
    ASSERT_EQ(cornerDraws.size(), 4u);
    // The box is as wide as its longest line, the 6 glyphs of "Second", plus 4 pixels on each
    // side; pushed back, it ends exactly at the overlay's right and bottom edges.
    EXPECT_EQ(cornerDraws[1].VerticesAs<ColourVertex>()[0].x, 200.0f - (6 * kGlyphWidth + 8));
    EXPECT_EQ(cornerDraws[1].VerticesAs<ColourVertex>()[0].y, 180.0f - (2 * kGlyphHeight + 8));
}

TEST_F(TransOverlayTest, AnotherLanguageReplacesTextsAndMasks)
{
    ParseOverlay();
    page.OnMouseMove(110, 110);
    page.SendMessage(6, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("en"));
    // The hovered region belonged to the old language, so the change drops it without waiting for
    // a mouse move.
    EXPECT_EQ(Overlay().CurrentRegion(), -1);
    ASSERT_EQ(Overlay().RegionCount(), 1);
    EXPECT_EQ(Overlay().Region(0).text, "Only the second");
    // (111, 111) hit region 1 in Hungarian; region 2 begins at x = 120, so nothing is left there.
    EXPECT_EQ(RegionAtMouse(111, 111), -1);
    EXPECT_EQ(RegionAtMouse(150, 150), 2);
    // A language without a texts file has no regions.
    page.SendMessage(6, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("de"));
    EXPECT_EQ(Overlay().RegionCount(), 0);
    EXPECT_EQ(RegionAtMouse(150, 150), -1);
}

TEST_F(TransOverlayTest, BadMaskSetsLeaveTheRegionsWithoutMasks)
{
    // Four kinds of damage: a count of 0, an image that starts like a JPEG but holds no picture, a
    // file cut inside its first image (16 bytes of headers, 24 of the image), and a file shorter
    // than the magic.
    std::string countZero = MaskSetBytes({Record(1, 100, 100, HalfMask())});
    countZero[5] = 0;
    const std::string notJpeg = MaskSetBytes({{1, 100, 100, {0xFF, 0xD8, 0x00, 0x01}}});
    const std::string cut = MaskSetBytes({Record(1, 100, 100, HalfMask())}).substr(0, 40);
    for (const std::string& bytes : {countZero, notJpeg, cut, std::string("KSM1")}) {
        environment.Write("pics\\sign.ksm", bytes);
        GuiScreen fresh(*new RecordingHandler("fresh", journal));
        ASSERT_TRUE(ParsePage(fresh, "<atrans id=\"6\" pos=\"0,0\" size=\"800,600\"><mask name=\"sign\"/></atrans>"));
        fresh.SendMessage(6, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("hu"));
        GuiATrans& overlay = *dynamic_cast<GuiATrans*>(fresh.ControlById(6));
        // The texts alone decide the number of regions. Without a mask a region cannot be hit,
        // even at (110, 110), where the good set gives region 1.
        EXPECT_EQ(overlay.RegionCount(), 2);
        EXPECT_FALSE(overlay.Region(0).mask.HasPixels());
        fresh.OnMouseMove(110, 110);
        EXPECT_EQ(overlay.CurrentRegion(), -1);
    }
}

// A mask of 16384 x 16384 grey pixels in 1 MiB is refused before it is decoded, by the mask set's
// name; the region keeps no mask.
TEST_F(TransOverlayTest, AMaskPastThePictureBoundIsRefusedByTheMaskSetsName)
{
    environment.Write("pics\\sign.ksm", MaskSetBytes({{1, 100, 100, FlatGreyJpeg(16384, 16384)}}));
    Parse("<atrans id=\"6\" pos=\"0,0\" size=\"800,600\"><mask name=\"sign\"/></atrans>");
    // The capture starts after parsing because the masks are read when the language is set.
    testing::internal::CaptureStderr();
    page.SendMessage(6, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("hu"));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Overlay().RegionCount(), 2);
    EXPECT_FALSE(Overlay().Region(0).mask.HasPixels());
    EXPECT_NE(said.find("sign.ksm\" declares 16384 x 16384 pixels"), std::string::npos) << said;
}

TEST_F(TransOverlayTest, NamesThatDoNotFitAPathReadNothing)
{
    Parse("<atrans id=\"6\" pos=\"0,0\" size=\"800,600\"><mask name=\"sign\"/></atrans>");
    // The suffix becomes part of the texts file's name. A refused one must leave the overlay
    // usable, so a good suffix is loaded right after it.
    const std::string suffix(300, 'x');
    EXPECT_FALSE(Overlay().LoadLanguage(suffix.c_str()));
    EXPECT_EQ(Overlay().RegionCount(), 0);
    EXPECT_TRUE(Overlay().LoadLanguage("hu"));
    EXPECT_EQ(Overlay().RegionCount(), 2);
}

class BookTest : public TransOverlayTest {
protected:
    void SetUp() override
    {
        TransOverlayTest::SetUp();
        environment.Write("pics\\red.kim", KimBytes(32, 32, kRed));
        environment.Write("pics\\green.kim", KimBytes(32, 32, kGreen));
        environment.Write("pics\\blue.kim", KimBytes(32, 32, kBlue));
        // The note between the pages must not count as a page, so blue is the third page and not
        // the fourth. The book has no size attribute and is expected to fill 800 by 600.
        Parse("<abook id=\"7\" pos=\"0,0\"><turn_left pos=\"0,500\" size=\"100,100\"/>"
              "<turn_right pos=\"700,500\" size=\"100,100\"/><pages><page src=\"red.kim\"/>"
              "<page src=\"green.kim\" mask=\"sign\"/><note src=\"white.kim\"/><page src=\"blue.kim\"/></pages></abook>");
    }

    GuiABook& Book() { return ControlOf<GuiABook>(7); }

    // The page picture is the first draw, before anything from an overlay; 0 means that nothing or
    // no texture was drawn.
    u32 PageShown()
    {
        const std::vector<DrawRecord> draws = DrawsOf(Book());
        return draws.empty() || draws[0].texture == nullptr ? 0 : NearestSolid(draws[0].texture->PixelAt(4, 4));
    }

    // The cursor is worked out on a mouse move, so the move has to come before the question.
    i32 CursorAt(const i32 x, const i32 y)
    {
        page.OnMouseMove(x, y);
        return Book().Cursor();
    }
};

TEST_F(BookTest, TheAreasTurnThePagesWithinTheBook)
{
    EXPECT_EQ(Book().Width(), 800);
    EXPECT_EQ(Book().Height(), 600);
    ASSERT_EQ(Book().PageCount(), 3);
    EXPECT_EQ(PageShown(), kRed);
    // There is no page before the first, so the left area neither changes the cursor nor turns a
    // page.
    EXPECT_EQ(CursorAt(50, 550), 0);
    Click(50, 550);
    EXPECT_EQ(Book().CurrentPage(), 0);
    EXPECT_EQ(CursorAt(750, 550), kABookCursorForward);
    EXPECT_EQ(CursorAt(400, 300), 0);
    Click(750, 550);
    EXPECT_EQ(Book().CurrentPage(), 1);
    EXPECT_EQ(PageShown(), kGreen);
    EXPECT_EQ(CursorAt(0, 500), kABookCursorBack);
    // The areas include their right and bottom edges, unlike the regions of an overlay: (800, 600)
    // still turns forward. The second click finds the last page and changes nothing.
    Click(800, 600);
    Click(800, 600);
    EXPECT_EQ(Book().CurrentPage(), 2);
    // The release on the last page already shows the normal cursor there.
    EXPECT_EQ(Book().Cursor(), 0);
    EXPECT_EQ(PageShown(), kBlue);
    EXPECT_EQ(CursorAt(750, 550), 0);
    Click(750, 550);
    EXPECT_EQ(Book().CurrentPage(), 2);
    Click(50, 550);
    EXPECT_EQ(Book().CurrentPage(), 1);
    // Two turns forward play sound 1 and one turn back plays sound 0; the clicks that could not
    // turn a page are silent.
    EXPECT_EQ(EntriesOf(journal, "page:PlaySound"),
              (Journal{"page:PlaySound(1)", "page:PlaySound(1)", "page:PlaySound(0)"}));
    EXPECT_TRUE(Events().empty());

    page.Hide();
    page.Show();
    // Hiding and showing the page takes the book back to its first page.
    EXPECT_EQ(Book().CurrentPage(), 0);
    EXPECT_EQ(PageShown(), kRed);
}

TEST_F(BookTest, PagesWithMasksGetAnOverlayForTheLanguage)
{
    Click(750, 550);
    ASSERT_EQ(Book().CurrentPage(), 1);
    // A mask alone is not enough: the page gets its overlay once the book knows a language.
    EXPECT_EQ(Book().Overlay(), nullptr);
    page.SendMessage(7, kABookSetLanguage, 0, reinterpret_cast<intptr_t>("hu"));
    ASSERT_NE(Book().Overlay(), nullptr);
    EXPECT_EQ(Book().Overlay()->RegionCount(), 2);
    // Over a region the overlay's text shows and the cursor is the normal one.
    EXPECT_EQ(CursorAt(110, 110), 0);
    EXPECT_EQ(Book().Overlay()->CurrentRegion(), 1);
    EXPECT_GT(DrawsOf(Book()).size(), 1u);
    page.SendMessage(7, kABookSetLanguage, 0, reinterpret_cast<intptr_t>("en"));
    EXPECT_EQ(Book().Overlay()->RegionCount(), 1);
    Click(750, 550);
    // The blue page has no mask, so turning to it removes the overlay; turning back builds one
    // again from the suffix the book has kept.
    EXPECT_EQ(Book().Overlay(), nullptr);
    Click(50, 550);
    ASSERT_NE(Book().Overlay(), nullptr);
    // The suffix field holds 11 bytes.
    page.SendMessage(7, kABookSetLanguage, 0, reinterpret_cast<intptr_t>("a-very-long-suffix"));
    EXPECT_STREQ(Book().Suffix(), "a-very-long");
    page.Hide();
    EXPECT_EQ(Book().Overlay(), nullptr);
}

}  // namespace
