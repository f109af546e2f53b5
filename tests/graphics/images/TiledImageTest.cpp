/*
 * Follows a tiled image from the rule that cuts its sides, through reading a KIM file, to
 * uploading the tiles as textures and drawing them. Many tests build a good KimImage, change one
 * tile, header field or byte, serialize it and read it back with ReadKim. Those that need textures
 * put a FakeRenderDevice on the stack first and examine what it recorded. The working order is
 * Read or Create, then Upload, then Draw with a sprite built from the same tiling, because tiles
 * and groups of four vertices are matched by index.
 */
#include "graphics/TiledImage.h"

#include "graphics/RenderDevice.h"
#include "graphics/Sprite.h"
#include "tests/graphics/images/FakeRenderDevice.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tools/common/FlatPictures.h"
#include "tools/common/JpegDeclaredSize.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace image_test;

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

KimImage BuildKim(const Bitmap& picture, const Bitmap* mask = nullptr)
{
    KimImage image;
    // Quality 100 keeps the JPEG loss small enough for tests that compare colours. EXPECT is used
    // because ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(BuildKimImage(picture, mask, 100, image));
    return image;
}

bool ReadKim(TiledImage& image, const Bytes& bytes)
{
    // The stream ends with this call while the tests go on using the image, so Read must have
    // taken what it needs by the time it returns.
    BytesStream stream(bytes);
    return image.Read(stream);
}

// One tile of a grey level, for masks.
Bitmap Grey(const i32 width, const i32 height, const u8 level)
{
    return SolidBitmap(width, height, Pixel{level, level, level, 255});
}

struct PieceCase {
    i32 length;
    std::vector<i32> pieces;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const PieceCase& testCase, std::ostream* os)
{
    *os << "length=" << testCase.length;
}

class TilingRuleTest : public testing::TestWithParam<PieceCase> {};

TEST_P(TilingRuleTest, CutsGreedilyIntoPowersOfTwoUpTo512)
{
    const PieceCase& side = GetParam();
    std::vector<i32> pieces;
    for (i32 i = 0; i < TilePieceCount(side.length); ++i) {
        pieces.push_back(TilePieceAt(side.length, i));
    }
    EXPECT_EQ(pieces, side.pieces);
    // An index just past the last piece yields 0 and not an error, also for a side of length 0,
    // which has no pieces.
    EXPECT_EQ(TilePieceAt(side.length, TilePieceCount(side.length)), 0);
}

// 800 is 512 + 256 + 32 and 300 is 256 + 32 + 8 + 4. In 1030 the piece 512 comes twice because no
// larger one is allowed, and then 4 and 2 cover the remaining 6.
INSTANTIATE_TEST_SUITE_P(Sides, TilingRuleTest,
                         testing::Values(PieceCase{800, {512, 256, 32}}, PieceCase{600, {512, 64, 16, 8}},
                                         PieceCase{300, {256, 32, 8, 4}}, PieceCase{1, {1}}, PieceCase{512, {512}},
                                         PieceCase{1030, {512, 512, 4, 2}}, PieceCase{0, {}}));

TEST(TiledImage, An800By600PictureReadsAsTwelveTilesOfTheRule)
{
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(800, 600)).Serialize()));
    EXPECT_EQ(image.Width(), 800);
    EXPECT_EQ(image.Height(), 600);
    ASSERT_EQ(image.TilesX(), 3);
    ASSERT_EQ(image.TilesY(), 4);
    ASSERT_EQ(image.TileCount(), 12);
    const i32 widths[] = {512, 256, 32};
    const i32 heights[] = {512, 64, 16, 8};
    // Tiles are numbered row by row: tile 7 is column 7 % 3 = 1, row 7 / 3 = 2, so 256 x 16.
    for (i32 i = 0; i < 12; ++i) {
        EXPECT_EQ(image.Tile(i).width, widths[i % 3]) << i;
        EXPECT_EQ(image.Tile(i).height, heights[i / 3]) << i;
        EXPECT_EQ(image.Tile(i).present, 1) << i;
        EXPECT_EQ(image.TileBitmap(i).Width(), widths[i % 3]) << i;
        EXPECT_EQ(image.TileBitmap(i).Bpp(), 24) << i;
    }
    EXPECT_FALSE(image.HasAlpha());
}

TEST(TiledImage, AOneByOnePictureIsOneTile)
{
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(SolidBitmap(1, 1, Pixel{1, 2, 3})).Serialize()));
    ASSERT_EQ(image.TileCount(), 1);
    EXPECT_EQ(image.Tile(0).width, 1);
    EXPECT_EQ(image.Tile(0).height, 1);
}

TEST(TiledImage, AnAbsentTileHasASizeAndIsNeverDrawn)
{
    FakeRenderDevice device;
    KimImage kim = BuildKim(GradientBitmap(320, 64));
    // 320 x 64 is cut into tiles of 256 and 64. A record without colour data carries the size of
    // its tile instead, so the sprite can still be laid out.
    kim.tiles[0].colour.clear();
    kim.tiles[0].absentWidth = 256;
    kim.tiles[0].absentHeight = 64;
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    EXPECT_EQ(image.Tile(0).width, 256);
    EXPECT_EQ(image.Tile(0).height, 64);
    EXPECT_EQ(image.Tile(0).present, 0);
    image.Upload(false);
    EXPECT_EQ(image.TileTexture(0), nullptr);
    Sprite sprite;
    sprite.Build(image, false, 0.0f, kWhite);
    // The absent tile gets its four vertices too. Leaving them out would shift the vertices of the
    // tiles after it.
    EXPECT_EQ(sprite.VertexCount(), 8);
    image.Draw(sprite);
    ASSERT_EQ(device.draws.size(), 1u);
    // The one draw is tile 1 with its own vertices, which start at x 256, to the right of the gap.
    EXPECT_EQ(device.draws[0].texture, image.TileTexture(1));
    EXPECT_EQ(device.draws[0].vertices[0].x, 256.0f);
    EXPECT_FALSE(image.IsOpaqueAt(10, 10));
    EXPECT_TRUE(image.IsOpaqueAt(300, 10));
}

TEST(TiledImage, AMaskGivesAlphaAndASizeZeroMaskKeepsATileOpaque)
{
    const Bitmap picture = GradientBitmap(520, 8);
    KimImage kim = BuildKim(picture);
    kim.hasAlpha = 1;
    // 520 is cut into 512 and 8. Only the first tile gets a mask and becomes 32-bit. The second
    // has a mask of size zero and stays 24-bit, although the picture as a whole has alpha.
    kim.tiles[0].mask = EncodeJpeg(Grey(512, 8, 5));
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.TileBitmap(0).Bpp(), 32);
    EXPECT_EQ(image.TileBitmap(1).Bpp(), 24);
    EXPECT_FALSE(image.IsOpaqueAt(3, 3));
    EXPECT_TRUE(image.IsOpaqueAt(515, 3));

    // The limit for hits lies between these levels: a pixel with alpha 5 is not opaque and one
    // with 6 is.
    kim.tiles[0].mask = EncodeJpeg(Grey(512, 8, 6));
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    EXPECT_TRUE(image.IsOpaqueAt(3, 3));
}

TEST(TiledImage, AMaskOfAnotherSizeIsSkipped)
{
    KimImage kim = BuildKim(GradientBitmap(64, 64));
    kim.hasAlpha = 1;
    // The mask is half as wide as its 64 x 64 tile and entirely 0. Had it been applied, the point
    // tested below would be clear.
    kim.tiles[0].mask = EncodeJpeg(Grey(32, 64, 0));
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    EXPECT_EQ(image.TileBitmap(0).Bpp(), 24);
    EXPECT_TRUE(image.IsOpaqueAt(1, 1));
}

TEST(TiledImage, ATileOrMaskDeclaringMoreThanItsTileIsNotDecoded)
{
    KimImage kim = BuildKim(GradientBitmap(520, 8));
    // The second tile is due to be 8 x 8 but its JPEG now declares 16000 x 16000. Going by the
    // declared size would allocate for 256 million pixels.
    ASSERT_TRUE(SetDeclaredJpegSize(kim.tiles[1].colour, 16000, 16000));
    kim.hasAlpha = 1;
    kim.tiles[0].mask = EncodeJpeg(Grey(512, 8, 0));
    // A single row more than the tile's 8 is enough for the mask to be skipped. The tile's colour
    // is kept, and it stays opaque although the mask was all 0.
    ASSERT_TRUE(SetDeclaredJpegSize(kim.tiles[0].mask, 512, 9));
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    EXPECT_EQ(image.Tile(1).present, 0);
    // The width still comes from the tiling rule, not from the refused JPEG.
    EXPECT_EQ(image.Tile(1).width, 8);
    EXPECT_FALSE(image.TileBitmap(1).HasPixels());
    EXPECT_EQ(image.TileBitmap(0).Bpp(), 24) << "the oversized mask is skipped";
    EXPECT_TRUE(image.IsOpaqueAt(3, 3));
}

TEST(TiledImage, ATileWhoseJpegFailsIsAbsentAndNotDrawn)
{
    FakeRenderDevice device;
    KimImage kim = BuildKim(GradientBitmap(520, 8));
    // These bytes have a valid length but are no JPEG, so the reader steps over the record and
    // only this tile is lost.
    kim.tiles[1].colour = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    EXPECT_EQ(image.Tile(1).present, 0);
    EXPECT_EQ(image.Tile(1).width, 8);
    EXPECT_EQ(image.Tile(1).height, 8);
    EXPECT_FALSE(image.TileBitmap(1).HasPixels());
    image.Upload(false);
    Sprite sprite;
    sprite.Build(image, false, 0.0f, kWhite);
    image.Draw(sprite);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].texture, image.TileTexture(0));
}

// The tile counts replace those of a good 8 x 4 picture, and keptBytes is the most the serialized
// file may keep.
struct HeaderCase {
    const char* name;
    u16 tilesX;
    u16 tilesY;
    std::size_t keptBytes;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const HeaderCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class TiledImageRefusedHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(TiledImageRefusedHeaderTest, LeavesTheImageAsItWas)
{
    TiledImage image;
    // The image starts with a picture of its own, 40 x 30, cut into 2 columns (32, 8) and 4 rows
    // (16, 8, 4, 2). A refused header must leave these 8 tiles and their pixels alone.
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(40, 30)).Serialize()));
    const HeaderCase& header = GetParam();
    KimImage kim = BuildKim(GradientBitmap(8, 4));
    kim.tilesX = header.tilesX;
    kim.tilesY = header.tilesY;
    Bytes bytes = kim.Serialize();
    // The minimum lets resize only shorten the file. A limit of 1000 above the real size would
    // otherwise pad it with zeros.
    bytes.resize(std::min(bytes.size(), header.keptBytes));
    EXPECT_FALSE(ReadKim(image, bytes));
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.TileCount(), 8);
    EXPECT_TRUE(image.TileBitmap(0).HasPixels());
}

// For 8 x 4 pixels, 9 columns or 5 rows would leave some tile without a pixel. 8 x 4 = 32 tiles
// need 14 header bytes and at least 4 for each size field, 142 in all, and 141 are kept. The last
// case stops one byte short of the header itself.
INSTANTIATE_TEST_SUITE_P(Headers, TiledImageRefusedHeaderTest,
                         testing::Values(HeaderCase{"NoColumns", 0, 1, 1000}, HeaderCase{"NoRows", 1, 0, 1000},
                                         HeaderCase{"MoreColumnsThanPixels", 9, 1, 1000},
                                         HeaderCase{"MoreRowsThanPixels", 1, 5, 1000},
                                         HeaderCase{"MoreTilesThanTheFileHolds", 8, 4, 14 + 4 * 32 - 1},
                                         HeaderCase{"NoHeader", 1, 1, 13}),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

struct BoundCase {
    const char* name;
    u16 width;
    u16 height;
    bool reads;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const BoundCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class TiledImageBoundTest : public testing::TestWithParam<BoundCase> {};

// A grey picture of small tiles, about a 256th of its pixels in bytes: past 8192 x 8192 pixels it
// is refused by its file's name before a tile is decoded.
TEST_P(TiledImageBoundTest, APicturePastTheBoundIsRefusedByName)
{
    const BoundCase& testCase = GetParam();
    TempFolder folder;
    const Bytes kim = FlatGreyKim(testCase.width, testCase.height);
    folder.Write("big.kim", std::string(kim.begin(), kim.end()));
    const std::string path = folder.WindowsPath() + "\\big.kim";
    TiledImage image;
    testing::internal::CaptureStderr();
    const bool read = image.LoadFile(path.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(read, testCase.reads);
    if (testCase.reads) {
        EXPECT_TRUE(image.IsComplete());
        // Looking at the last tile shows that decoding went on to the end of the file and did not
        // stop at some limit on the way.
        EXPECT_EQ(image.TileBitmap(image.TileCount() - 1).Pixels()[0], 128);
        EXPECT_EQ(said, "");
        return;
    }
    // The image was empty before, and a refused file leaves it without tiles.
    EXPECT_EQ(image.TileCount(), 0);
    const std::string size = std::to_string(testCase.width) + " x " + std::to_string(testCase.height);
    EXPECT_NE(said.find("the picture \"" + path + "\" declares " + size + " pixels"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TiledImageBoundTest,
                         testing::Values(BoundCase{"AtTheBound", 8192, 8192, true},
                                         BoundCase{"OneRowPast", 8192, 8193, false},
                                         BoundCase{"Huge", 16384, 16384, false}),
                         [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

struct BudgetCase {
    const char* name;
    u16 tileWidth;
    u16 tileHeight;
    u8 secondPresent;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const BudgetCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class TiledImageTileBudgetTest : public testing::TestWithParam<BudgetCase> {};

// A 16 x 8 picture is one tile by the rule; a second tile lies outside the tiling and may be as
// large as the picture. Together the tiles decode to at most the picture's pixels, however many
// the file holds.
TEST_P(TiledImageTileBudgetTest, TilesOutsideTheTilingDecodeNoMoreThanThePicture)
{
    const BudgetCase& testCase = GetParam();
    TiledImage image;
    // The file holds 2 columns by 1 row of tiles, one more than the rule gives for a side of 16.
    ASSERT_TRUE(ReadKim(image, KimOfGreyTiles(16, 8, 2, 1, testCase.tileWidth, testCase.tileHeight)));
    EXPECT_EQ(image.Tile(0).present, 1);
    EXPECT_EQ(image.Tile(1).present, testCase.secondPresent);
    EXPECT_EQ(image.TileBitmap(1).HasPixels(), testCase.secondPresent != 0);
}

// The picture has 16 * 8 = 128 pixels to spend. A first tile of 16 x 8 uses them up and the second
// is left absent, while two tiles of 8 x 8 take 64 each and both fit.
INSTANTIATE_TEST_SUITE_P(Tiles, TiledImageTileBudgetTest,
                         testing::Values(BudgetCase{"EachThePicturesSize", 16, 8, 0},
                                         BudgetCase{"EachHalfThePicture", 8, 8, 1}),
                         [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(TiledImage, AnotherMagicChangesNothing)
{
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(40, 30)).Serialize()));
    Bytes other = BuildKim(GradientBitmap(8, 8)).Serialize();
    // One wrong byte in the magic is enough. The other picture would be 8 wide with a single tile,
    // so the 40 and the 8 tiles checked below show that nothing of it was taken over.
    other[4] = '1';
    EXPECT_FALSE(ReadKim(image, other));
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.TileCount(), 8);
}

TEST(TiledImage, AFileEndingInsideATileKeepsTheTilesBeforeIt)
{
    // 800 x 8 is three tiles by the rule. Cut right after the first record, the stream holds fewer
    // bytes than three size fields: the count still reads, bounded by the rule.
    const KimImage kim = BuildKim(GradientBitmap(800, 8));
    // The file starts with 14 bytes of header, and the first tile record is a 4-byte size followed
    // by that many bytes of JPEG.
    const std::size_t firstRecordEnd = 14 + 4 + kim.tiles[0].colour.size();
    // The first length cuts through the middle of the second tile's JPEG, the second falls exactly
    // between two records. Both must leave the same result.
    for (const std::size_t kept : {firstRecordEnd + 4 + kim.tiles[1].colour.size() / 2, firstRecordEnd}) {
        Bytes bytes = kim.Serialize();
        bytes.resize(kept);
        TiledImage image;
        // A file cut short still counts as read. IsComplete is what tells it apart from a whole
        // one.
        EXPECT_TRUE(ReadKim(image, bytes)) << kept;
        EXPECT_FALSE(image.IsComplete()) << kept;
        ASSERT_EQ(image.TileCount(), 3) << kept;
        EXPECT_EQ(image.Tile(0).present, 1) << kept;
        EXPECT_EQ(image.Tile(0).width, 512) << kept;
        EXPECT_EQ(image.Tile(1).present, 0) << kept;
        // Tiles that were not reached keep the sizes of the rule, so the layout is that of the
        // full picture.
        EXPECT_EQ(image.Tile(1).width, 256) << kept;
        EXPECT_EQ(image.Tile(2).present, 0) << kept;
        EXPECT_EQ(image.Tile(2).width, 32) << kept;
        // Reading the whole file into the same image sets IsComplete again, so a cut file leaves
        // no lasting mark.
        ASSERT_TRUE(ReadKim(image, kim.Serialize()));
        EXPECT_TRUE(image.IsComplete());
    }
}

TEST(TiledImage, AFileEndingInsideTheMaskPassKeepsTheColoursAndTheMasksRead)
{
    KimImage kim = BuildKim(GradientBitmap(800, 8));
    kim.hasAlpha = 1;
    kim.tiles[0].mask = EncodeJpeg(Grey(512, 8, 200));
    kim.tiles[1].mask = EncodeJpeg(Grey(256, 8, 200));
    kim.tiles[2].mask = EncodeJpeg(Grey(32, 8, 200));
    Bytes bytes = kim.Serialize();
    // The masks follow the colours of all three tiles, so the missing byte belongs to the last
    // mask. Tile 2 loses that mask and stays 24-bit, while tile 0 has its own.
    bytes.resize(bytes.size() - 1);
    TiledImage image;
    EXPECT_TRUE(ReadKim(image, bytes));
    EXPECT_FALSE(image.IsComplete());
    EXPECT_TRUE(image.HasAlpha());
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_EQ(image.Tile(i).present, 1) << i;
    }
    EXPECT_EQ(image.TileBitmap(0).Bpp(), 32);
    EXPECT_EQ(image.TileBitmap(2).Bpp(), 24);
}

TEST(TiledImage, UploadMakesTexturesWithTheFlagsAndAlpha)
{
    FakeRenderDevice device;
    KimImage kim = BuildKim(GradientBitmap(520, 8));
    kim.hasAlpha = 1;
    kim.tiles[0].mask = EncodeJpeg(Grey(512, 8, 200));
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, kim.Serialize()));
    image.SetTextureFlags(TextureFlags::Prefer16);
    image.Upload(false);
    ASSERT_EQ(device.created.size(), 2u);
    for (const FakeTexture* texture : device.created) {
        // Alpha is a property of the picture, so the second tile's texture gets the flag too, even
        // though its bitmap has 24 bits and no mask.
        EXPECT_EQ(texture->flags, TextureFlags::Prefer16 | TextureFlags::Alpha);
        EXPECT_EQ(texture->uploads, 1);
    }
    EXPECT_EQ(device.created[0]->uploadedBpp, 32);
    EXPECT_EQ(device.created[1]->uploadedBpp, 24);
    // Upload(false) keeps the bitmaps, which makes the second upload below possible.
    EXPECT_TRUE(image.TileBitmap(0).HasPixels());
    // The two textures are filled again and not made anew, so created stays at 2 while the uploads
    // reach 2 + 2 = 4. Passing true drops the bitmaps afterwards.
    image.Upload(true);
    EXPECT_EQ(device.created.size(), 2u);
    EXPECT_EQ(device.counters.uploads, 4);
    EXPECT_FALSE(image.TileBitmap(0).HasPixels());
}

TEST(TiledImage, ReadingTheSameLayoutAgainKeepsTheTextures)
{
    FakeRenderDevice device;
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(SolidBitmap(16, 16, Pixel{10, 20, 30})).Serialize()));
    image.Upload(true);
    Texture* const first = image.TileTexture(0);
    // The new picture has the same single 16 x 16 tile, so its texture is kept and a pointer taken
    // earlier stays good. The new pixels reach it only with the next Upload.
    ASSERT_TRUE(ReadKim(image, BuildKim(SolidBitmap(16, 16, Pixel{200, 100, 50})).Serialize()));
    EXPECT_EQ(image.TileTexture(0), first);
    image.Upload(false);
    EXPECT_EQ(device.created.size(), 1u);
    EXPECT_EQ(device.created[0]->uploads, 2);
    // The first channel was 10 in the old picture and is 200 in the new one. The margin of 2
    // allows for JPEG loss.
    EXPECT_NEAR(device.created[0]->firstPixel[0], 200, 2);
}

TEST(TiledImage, ReleaseTexturesEmptiesTheImage)
{
    FakeRenderDevice device;
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(600, 20)).Serialize()));
    // No textures exist yet, so this call changes nothing: the tiles 512, 64, 16 and 8 across by
    // 16 and 4 down are still there to be uploaded.
    image.ReleaseTextures();
    EXPECT_EQ(image.TileCount(), 8);
    image.Upload(false);
    EXPECT_EQ(device.counters.live, 8);
    // Once textures exist the same call frees them and clears the tiling with them, so the image
    // has to be read again before further use.
    image.ReleaseTextures();
    EXPECT_EQ(device.counters.live, 0);
    EXPECT_EQ(image.TileCount(), 0);
    EXPECT_EQ(image.TilesX(), 0);
    EXPECT_FALSE(image.IsOpaqueAt(1, 1));
}

TEST(TiledImage, DrawSetsClampAndSpriteVerticesAndBlendsOnlyWithAlpha)
{
    FakeRenderDevice device;
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(520, 8)).Serialize()));
    image.Upload(false);
    Sprite sprite;
    sprite.Build(image, false, 0.5f, kWhite);
    image.Draw(sprite);
    // Only the last mode set before drawing is checked. Clamping keeps the filter from fetching
    // the opposite edge of a tile, which would show as seams between neighbours.
    EXPECT_EQ(device.textureModes.back(),
              std::make_pair(static_cast<u32>(TextureModeKind::Address), static_cast<u32>(TextureAddress::Clamp)));
    EXPECT_EQ(device.vertexFormat, 0x15u);
    // A picture without alpha leaves the render states alone, so a caller's own blending stays in
    // force.
    EXPECT_TRUE(device.states.empty());
    ASSERT_EQ(device.draws.size(), 2u);
    for (i32 tile = 0; tile < 2; ++tile) {
        EXPECT_EQ(device.draws[tile].type, static_cast<u32>(PrimitiveType::TriangleFan));
        ASSERT_EQ(device.draws[tile].vertices.size(), 4u);
        EXPECT_EQ(device.draws[tile].vertices[2].x, sprite.Vertices()[4 * tile + 2].x);
    }

    // The flag is set but no tile has a mask, so the flag alone turns blending on. The tiling is
    // unchanged, and the sprite built before still fits.
    KimImage masked = BuildKim(GradientBitmap(520, 8));
    masked.hasAlpha = 1;
    ASSERT_TRUE(ReadKim(image, masked.Serialize()));
    image.Draw(sprite);
    ASSERT_EQ(device.states.size(), 1u);
    EXPECT_EQ(device.states[0], std::make_pair(static_cast<u32>(RenderState::AlphaBlendEnable), 1u));
    ASSERT_EQ(device.blends.size(), 1u);
    EXPECT_EQ(device.blends[0],
              std::make_pair(static_cast<u32>(BlendFactor::SrcAlpha), static_cast<u32>(BlendFactor::InvSrcAlpha)));
}

TEST(TiledImage, DrawCroppedRevealsFromTheLeft)
{
    FakeRenderDevice device;
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(800, 8)).Serialize()));
    image.Upload(false);
    Sprite sprite;
    sprite.Build(image, false, 0.0f, kWhite);
    // The sprite is moved so that a width counted from its own left edge differs from a position
    // on the screen.
    sprite.Translate(100.0f, 0.0f, 0.0f);

    image.DrawCropped(sprite, 0);
    EXPECT_TRUE(device.draws.empty());

    // Of the 600 pixels, tile 0 takes 512 and is drawn whole, tile 1 shows the remaining 88 of its
    // 256, and tile 2, which starts at 768, is not drawn.
    image.DrawCropped(sprite, 600);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].vertices[1].x, 612.0f);
    EXPECT_EQ(device.draws[0].vertices[1].u, 1.0f);
    const std::vector<SpriteVertex>& cropped = device.draws[1].vertices;
    EXPECT_EQ(cropped[0].x, 612.0f);
    // The cut tile starts at 100 + 512 = 612 and its right edge is held to 699, which is 612 + 88
    // - 1, while u stops at 88 / 256.
    EXPECT_EQ(cropped[1].x, 699.0f);
    EXPECT_EQ(cropped[2].x, 699.0f);
    EXPECT_FLOAT_EQ(cropped[1].u, 88.0f / 256.0f);
    EXPECT_FLOAT_EQ(cropped[2].u, 88.0f / 256.0f);
    // The left corners keep their coordinates, so the tile is cut off and not squeezed.
    EXPECT_EQ(cropped[3].u, 0.0f);
}

TEST(TiledImage, IsOpaqueAtIsFalseOutsideThePicture)
{
    TiledImage image;
    ASSERT_TRUE(ReadKim(image, BuildKim(GradientBitmap(30, 20)).Serialize()));
    EXPECT_TRUE(image.IsOpaqueAt(0, 0));
    // Coordinates start at 0, so (29, 19) is the last pixel of a 30 x 20 picture, and 30, 20 and
    // -1 are already outside.
    EXPECT_TRUE(image.IsOpaqueAt(29, 19));
    EXPECT_FALSE(image.IsOpaqueAt(30, 0));
    EXPECT_FALSE(image.IsOpaqueAt(0, 20));
    EXPECT_FALSE(image.IsOpaqueAt(-1, 0));
}

TEST(TiledImage, CreateCutsByTheRuleIntoTexturesOrClearedBitmaps)
{
    FakeRenderDevice device;
    TiledImage movie;
    // Set before Create, because passing true makes the textures right there with the flags of
    // that time.
    movie.SetTextureFlags(TextureFlags::Prefer16);
    ASSERT_TRUE(movie.Create(800, 600, true));
    ASSERT_EQ(device.created.size(), 12u);
    // Tile 4 is the second column of the second row: 256 x 64 with its corner at (512, 512).
    EXPECT_EQ(device.created[4]->width, 256);
    EXPECT_EQ(device.created[4]->height, 64);
    EXPECT_EQ(device.created[4]->flags, TextureFlags::Prefer16);
    EXPECT_FALSE(movie.HasAlpha());

    // The frame is twice as high as the image, as the interlaced copy takes just every other row
    // of it: 600 rows out of 1200.
    Bitmap frame(800, 1200, 24);
    movie.CopyFromBitmap(frame);
    movie.CopyFromBitmapInterlaced(frame);
    ASSERT_EQ(device.created[4]->copies.size(), 2u);
    EXPECT_EQ(device.created[4]->copies[0].srcX, 512);
    EXPECT_EQ(device.created[4]->copies[0].srcY, 512);
    EXPECT_FALSE(device.created[4]->copies[0].everyOtherRow);
    // Picture row 512 is row 2 * 512 = 1024 of the interlaced frame, while the plain copy above
    // reads from row 512 itself.
    EXPECT_EQ(device.created[4]->copies[1].srcY, 1024);
    EXPECT_TRUE(device.created[4]->copies[1].everyOtherRow);

    TiledImage drawn;
    ASSERT_TRUE(drawn.Create(300, 20, false));
    // 300 gives 256, 32, 8 and 4 and 20 gives 16 and 4, so there are 8 tiles and the last is 4 x
    // 4. Passing false makes bitmaps whose pixels start at 0, ready to be painted.
    ASSERT_EQ(drawn.TileCount(), 8);
    EXPECT_EQ(drawn.TileBitmap(7).Width(), 4);
    EXPECT_EQ(drawn.TileBitmap(7).Height(), 4);
    EXPECT_EQ(drawn.TileBitmap(0).Pixels()[0], 0);
}

}  // namespace
