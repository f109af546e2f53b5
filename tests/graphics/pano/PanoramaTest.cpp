/*
 * Checks panorama geometry, file reading, layer handling and drawing without a window, using a
 * device that records textures and draws. Free tests cover FaceRectToWorld and small files put
 * together by LayerRecord and PanoramaHeader. The fixture builds one standard file with the tools
 * and keeps its bytes, so that tests can read it as it is or patch a copy at offsets found by
 * LayerOffsets. A recording device is installed before reading, because the base layer becomes
 * textures at once while overlays wait until they are first shown. Drawing tests turn the camera
 * with Look, render, and examine DrawnTiles.
 */
#include "graphics/AnimatedImage.h"
#include "graphics/ImageBytes.h"
#include "graphics/Panorama.h"
#include "graphics/TiledImage.h"
#include "graphics/TiledImageWriter.h"
#include "graphics/ViewCameras.h"
#include "compat/win32/Win32Module.h"
#include "platform/FileSystem.h"

#include "tests/graphics/math/MathExpect.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/support/RecordingRenderDevice.h"
#include "tests/support/TempFolder.h"
#include "tools/common/FlatPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>

namespace {

using namespace pano_test;

constexpr float kHalf = 4.95f;
// One face pixel in world units: 9.9 / 768.
constexpr float kPixel = 0.012890625f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};

// Where the table of faces puts a point (x, y, 4.95) of face 0.
Vec3 TurnedFromFaceZero(const int face, const Vec3& p)
{
    // Each case turns the whole cube so that face 0 lands on the wanted side. The top left of face
    // 0, (-4.95, 4.95, 4.95), becomes (4.95, 4.95, 4.95) on face 3, which is where the front's top
    // right corner is.
    switch (face) {
    case 1:
        return {-kHalf, p.y, p.x};
    case 2:
        return {-p.x, p.y, -kHalf};
    case 3:
        return {kHalf, p.y, -p.x};
    case 4:
        return {p.x, kHalf, -p.y};
    case 5:
        return {p.x, -kHalf, p.y};
    default:
        return p;
    }
}

// Picture rows run down while y runs up, so py is subtracted. Pixel (100, 200) becomes about
// (-3.661, 2.372, 4.95).
Vec3 FaceZeroPoint(const float px, const float py)
{
    return {px * kPixel - kHalf, kHalf - py * kPixel, kHalf};
}

// Taking the array by reference keeps its length in the type, so only exactly four corners are
// accepted.
BoundingBox BoxOf(const Vec3 (&corners)[4])
{
    BoundingBox box;
    for (const Vec3& corner : corners) {
        box.Extend(corner);
    }
    return box;
}

void ExpectBoxNear(const BoundingBox& actual, const BoundingBox& expected)
{
    // The tolerance of 0.0001 is less than a hundredth of a face pixel, so an error of one pixel
    // still fails.
    ExpectVecNear(actual.min, expected.min, 1e-4f);
    ExpectVecNear(actual.max, expected.max, 1e-4f);
}

// Takes the box from the sprite's current vertices, which is what a face's bounds must match after
// a turn.
BoundingBox BoxOfVertices(const Sprite& sprite)
{
    BoundingBox box;
    for (i32 i = 0; i < sprite.VertexCount(); ++i) {
        const SpriteVertex& vertex = sprite.Vertices()[i];
        box.Extend(Vec3(vertex.x, vertex.y, vertex.z));
    }
    return box;
}

TEST(PanoramaFaceRectToWorld, PutsEachFaceWhereTheTableTurnsFaceZero)
{
    // A whole face, and an off-centre rectangle of unequal sides that shows up swapped axes or
    // flipped rows, which a centred square could hide.
    const float rectangles[][4] = {{0.0f, 0.0f, 768.0f, 768.0f}, {100.0f, 200.0f, 484.0f, 456.0f}};
    for (int face = 0; face < 6; ++face) {
        for (const auto& rect : rectangles) {
            Vec3 corners[4];
            ASSERT_TRUE(Panorama::FaceRectToWorld(face, rect[0], rect[1], rect[2], rect[3], corners));
            // The corner order is part of what is tested: top left, top right, bottom right,
            // bottom left. The edge products of the hotspot test below depend on it.
            const Vec3 expected[4] = {
                TurnedFromFaceZero(face, FaceZeroPoint(rect[0], rect[1])),
                TurnedFromFaceZero(face, FaceZeroPoint(rect[2], rect[1])),
                TurnedFromFaceZero(face, FaceZeroPoint(rect[2], rect[3])),
                TurnedFromFaceZero(face, FaceZeroPoint(rect[0], rect[3])),
            };
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE("face " + std::to_string(face) + " corner " + std::to_string(i));
                ExpectVecNear(corners[i], expected[i], 1e-4f);
            }
        }
    }
}

// Here the expected corners are written out, so this test does not lean on TurnedFromFaceZero
// being right.
TEST(PanoramaFaceRectToWorld, WholeFacesOfTheFrontAndTheRight)
{
    Vec3 front[4];
    Panorama::FaceRectToWorld(0, 0.0f, 0.0f, 768.0f, 768.0f, front);
    ExpectVecNear(front[0], Vec3(-kHalf, kHalf, kHalf), 1e-4f);
    ExpectVecNear(front[1], Vec3(kHalf, kHalf, kHalf), 1e-4f);
    ExpectVecNear(front[2], Vec3(kHalf, -kHalf, kHalf), 1e-4f);
    ExpectVecNear(front[3], Vec3(-kHalf, -kHalf, kHalf), 1e-4f);
    Vec3 right[4];
    Panorama::FaceRectToWorld(3, 0.0f, 0.0f, 768.0f, 768.0f, right);
    // The right face's top left is the same point as the front's top right, so the two pictures
    // join along that edge.
    ExpectVecNear(right[0], Vec3(kHalf, kHalf, kHalf), 1e-4f);
    // Moving right on this face goes towards -z.
    ExpectVecNear(right[1], Vec3(kHalf, kHalf, -kHalf), 1e-4f);
}

// Hotspots are hit where (corner i x corner i+1) . direction < 0 for all four edges.
TEST(PanoramaFaceRectToWorld, CornersRunSoThatDirectionsInsideGiveNegativeEdgeProducts)
{
    const auto allEdgesNegative = [](const Vec3 (&corners)[4], const Vec3& direction) {
        // Each cross product is the normal of the plane through the centre and one edge. For a
        // front face of half size 1, the top edge gives (-1, 1, 1) x (1, 1, 1) = (0, 2, -2), and
        // its product with (0, 0, 1) is -2. A direction exactly on an edge gives 0 and counts as
        // outside.
        for (int i = 0; i < 4; ++i) {
            if (corners[i].Cross(corners[(i + 1) % 4]).Dot(direction) >= 0.0f) {
                return false;
            }
        }
        return true;
    };
    for (int face = 0; face < 6; ++face) {
        Vec3 corners[4];
        Panorama::FaceRectToWorld(face, 100.0f, 150.0f, 300.0f, 400.0f, corners);
        // The midpoint of two opposite corners is the centre of the rectangle.
        const Vec3 inside = (corners[0] + corners[2]) * 0.5f;
        Vec3 elsewhere[4];
        // This rectangle does not overlap the first one, so its centre must fail at least one
        // edge.
        Panorama::FaceRectToWorld(face, 500.0f, 500.0f, 700.0f, 700.0f, elsewhere);
        const Vec3 outside = (elsewhere[0] + elsewhere[2]) * 0.5f;
        EXPECT_TRUE(allEdgesNegative(corners, inside)) << "face " << face;
        EXPECT_FALSE(allEdgesNegative(corners, outside)) << "face " << face;
        // The edge planes pass through the centre of the cube and so extend behind the viewer as
        // well. The sign is what tells the opposite direction apart: there all four products are
        // positive.
        EXPECT_FALSE(allEdgesNegative(corners, -inside)) << "face " << face;
    }
}

TEST(PanoramaFaceRectToWorld, RefusesFacesOutsideTheCube)
{
    for (const int face : {-1, 6, 100}) {
        // Filled with ones so that the check below can see the call write zeros; a refusal has to
        // clear the corners as well as return false.
        Vec3 corners[4] = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
        EXPECT_FALSE(Panorama::FaceRectToWorld(face, 0.0f, 0.0f, 10.0f, 10.0f, corners));
        for (const Vec3& corner : corners) {
            EXPECT_EQ(corner, Vec3());
        }
    }
}

TEST(Panorama, AnEmptyPanoramaDrawsNothingAndFindsNoLayer)
{
    RecordingRenderDevice device;
    device.Install();
    Panorama panorama;
    ViewCameras cameras;
    // 1.0821042 is 62 degrees in radians, the same angle as in the GL test.
    cameras.SetPerspective(1.0821042f, 0.5f, 20000.0f, kScreen);
    panorama.Render(cameras);
    // Layer 0 does not exist here, so these two calls check that an index past the last layer is
    // tolerated.
    panorama.RotateLayer(0.5f, 0);
    panorama.SetLayerVisible(0, true);
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(panorama.FindLayer("base"), -1);
    EXPECT_FALSE(panorama.IsLoaded());
}

// One layer record written by hand, for layouts pantool does not make.
std::string LayerRecord(const std::string& name, const u32 faceDataSize, const std::string& present,
                        const std::string& faceData)
{
    // A record is a two-byte name length, the name, and a 35-byte block: four bytes of face data
    // size, 25 bytes left zero here, and six flags saying which faces are present. For "door" the
    // record without face data takes 2 + 4 + 35 = 41 bytes.
    std::string bytes(2 + name.size() + 35, '\0');
    StoreU16(reinterpret_cast<u8*>(bytes.data()), static_cast<u16>(name.size()));
    bytes.replace(2, name.size(), name);
    // The size comes from the caller and is not measured from faceData, so the two have to be kept
    // in step by whoever calls this.
    StoreU32(reinterpret_cast<u8*>(bytes.data()) + 2 + name.size(), faceDataSize);
    // The flags begin 29 bytes into the block, after 4 bytes of size and 25 of zeros.
    bytes.replace(2 + name.size() + 29, 6, present);
    return bytes + faceData;
}

std::string PanoramaHeader(const u16 layerCount)
{
    // Five bytes of magic; the two dots only hold the place of the layer count written over them.
    // The first layer record therefore starts at byte 7.
    std::string bytes = "KPN13..";
    StoreU16(reinterpret_cast<u8*>(bytes.data()) + 5, layerCount);
    return bytes;
}

const std::string kNoFaces(6, '\0');

TEST(Panorama, ALayerWithoutFacesReadsNoFaceRecords)
{
    BytesStream stream(PanoramaHeader(1) + LayerRecord("empty", 0, kNoFaces, ""));
    Panorama panorama;
    ASSERT_TRUE(panorama.Read(stream));
    // Reading must stop exactly at the end of the record, without looking for a picture.
    EXPECT_EQ(stream.Tell(), stream.GetSize());
    ASSERT_EQ(panorama.LayerCount(), 1);
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(panorama.Layer(0).Face(face), nullptr);
    }
    RecordingRenderDevice device;
    device.Install();
    ViewCameras cameras;
    cameras.SetPerspective(1.0821042f, 0.5f, 20000.0f, kScreen);
    panorama.Render(cameras);
    EXPECT_TRUE(device.Draws().empty());
}

TEST(Panorama, LongNamesAreConsumedWholeAndKeptTo99Characters)
{
    const std::string longName(150, 'n');
    // The first record takes 2 + 150 + 35 = 187 bytes. If only the 99 kept characters were
    // consumed, the second record would be read from the middle of the first name.
    BytesStream stream(PanoramaHeader(2) + LayerRecord(longName, 0, kNoFaces, "") +
                       LayerRecord("next", 3, kNoFaces, "xyz"));
    Panorama panorama;
    ASSERT_TRUE(panorama.Read(stream));
    ASSERT_EQ(panorama.LayerCount(), 2);
    EXPECT_EQ(std::string(panorama.Layer(0).Name()), std::string(99, 'n'));
    EXPECT_STREQ(panorama.Layer(1).Name(), "next");
    // An overlay's face data stays pending as raw bytes even when no face is present.
    EXPECT_EQ(panorama.Layer(1).Pending().GetSize(), 3u);
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}

// A face record on face 0 at (0, 0): kind 0, a still picture; any other, an animation.
std::string FaceRecord(const u8 kind, const std::vector<u8>& picture)
{
    // The picture follows one kind byte and four bytes of position, so its own first byte is at
    // offset 5 of the record.
    return std::string(1, static_cast<char>(kind)) + std::string(4, '\0') + std::string(picture.begin(), picture.end());
}

// A face picture past 8192 x 8192 pixels is refused by the panorama's path: in the base layer it
// leaves the panorama empty, in an overlay the face stays empty when the layer is first shown.
TEST(Panorama, AFacePicturePastTheBoundIsSaidByThePanoramasPath)
{
    TempFolder folder;
    const std::string still = FaceRecord(0, KimDeclaring(16384, 16384));
    // One column more than 8192 x 8192, while the animation around it declares only 8 x 8, so it
    // is the picture inside that must be refused.
    const std::string animated = FaceRecord(1, OneFrameKan(8, 8, KimDeclaring(8193, 8192)));
    // The length is given because the literal contains zero bytes, at which a plain conversion
    // would stop.
    const std::string onFace0("\x01\0\0\0\0\0", 6);
    folder.Write("Data/Scenes/base.kpn",
                 PanoramaHeader(1) + LayerRecord("base", static_cast<u32>(still.size()), onFace0, still));
    // The base layer is empty here, so the oversized picture is met only when the overlay is
    // decoded.
    folder.Write("Data/Scenes/overlay.kpn",
                 PanoramaHeader(2) + LayerRecord("base", 0, kNoFaces, "") +
                     LayerRecord("door", static_cast<u32>(animated.size()), onFace0, animated));
    SetModuleFolderForTesting(folder.Path().c_str());
    const std::unique_ptr<FileSystem> fileSystem(CreateFileSystem("Data"));
    // The global only borrows the file system; the unique_ptr owns it.
    g_fileSystem = fileSystem.get();

    Panorama base;
    testing::internal::CaptureStderr();
    // Load returns true although nothing is loaded, as the file itself was found. Callers learn
    // whether there is a panorama from IsLoaded.
    EXPECT_TRUE(base.Load("Scenes\\base.kpn"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the picture \"Scenes\\base.kpn\" declares 16384 x 16384 pixels"), std::string::npos) << said;
    EXPECT_FALSE(base.IsLoaded());

    Panorama overlay;
    ASSERT_TRUE(overlay.Load("Scenes\\overlay.kpn"));
    ASSERT_EQ(overlay.LayerCount(), 2);
    // Capturing starts after Load, so the message found below must come from showing the layer.
    testing::internal::CaptureStderr();
    overlay.SetLayerVisible(1, true);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the picture \"Scenes\\overlay.kpn\" declares 8193 x 8192 pixels"), std::string::npos)
        << said;
    // The face object exists because its flag is set in the file; only its picture is absent.
    EXPECT_TRUE(overlay.Layer(1).Face(0)->IsEmpty());

    // Cleared before the unique_ptr goes out of scope, so that the global does not point to a
    // destroyed file system.
    g_fileSystem = nullptr;
    SetModuleFolderForTesting(nullptr);
}

// The standard panorama: six labelled faces; "lamp", a still overlay on faces 0 and 3;
// "door", a two-frame animation on face 5.
class PanoramaFileTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempFolder();
        const std::string faces = WriteFacePictures(*folder);
        Picture(384, 256, {250, 250, 250}).Save(folder->Path() / "lamp.bmp");
        Picture(64, 64, {10, 10, 10}).Save(folder->Path() / "door1.bmp");
        Picture(64, 64, {90, 90, 90}).Save(folder->Path() / "door2.bmp");
        const ToolResult animation =
            RunTool(*folder, "imgtool", "kan " + Quoted(folder->Path() / "door.kan") + " --fps 5 " +
                                            Quoted(folder->Path() / "door1.bmp") + " " +
                                            Quoted(folder->Path() / "door2.bmp"));
        ASSERT_EQ(animation.status, 0) << animation.err;
        // The lamp is named twice, for faces 0 and 3, and pantool joins both into one layer. The
        // file therefore holds three layers in the order base, lamp, door, and the tests use the
        // indices 0, 1 and 2.
        const ToolResult written = RunTool(
            *folder, "pantool",
            Quoted(folder->Path() / "pano.kpn") + faces + " --layer lamp 0 100 200 " +
                Quoted(folder->Path() / "lamp.bmp") + " --layer door 5 10 20 " + Quoted(folder->Path() / "door.kan") +
                " --layer lamp 3 0 0 " + Quoted(folder->Path() / "lamp.bmp"));
        ASSERT_EQ(written.status, 0) << written.err;
        // Kept in memory so that tests can patch copies without touching the file.
        bytes = new std::string(folder->Read("pano.kpn"));
    }

    static void TearDownTestSuite()
    {
        delete bytes;
        delete folder;
        bytes = nullptr;
        folder = nullptr;
    }

    void SetUp() override
    {
        // The bytes stay null when a tool failed in SetUpTestSuite, so each test stops here and
        // does not read through a null pointer.
        ASSERT_NE(bytes, nullptr);
        ASSERT_FALSE(bytes->empty());
        // Must come before any read, since decoding the base layer creates its textures on this
        // device.
        device.Install();
        cameras.SetPerspective(1.0821042f, 0.5f, 20000.0f, kScreen);
    }

    void ReadStandard()
    {
        BytesStream stream(*bytes);
        ASSERT_TRUE(panorama.Read(stream));
        // A correct read ends exactly at the end of the file, which also shows that no layer's
        // size was misread.
        EXPECT_EQ(stream.Tell(), stream.GetSize());
    }

    // Offsets of the layer records; each starts with its name length.
    static std::vector<std::size_t> LayerOffsets(const std::string& file)
    {
        std::vector<std::size_t> offsets;
        // The records start after the five bytes of magic and the two of layer count.
        std::size_t at = 7;
        const auto* data = reinterpret_cast<const u8*>(file.data());
        for (u16 i = 0; i < LoadU16(data + 5); ++i) {
            offsets.push_back(at);
            const std::size_t nameLength = LoadU16(data + at);
            // Steps over the name length, the name, the 35-byte block and the face data. The base
            // record starts at 7 and its name has four letters, so its face data starts at 7 + 2 +
            // 4 + 35 = 48. The walk trusts each size field, so take the offsets before changing
            // one.
            at += 2 + nameLength + 35 + LoadU32(data + at + 2 + nameLength);
        }
        return offsets;
    }

    static std::size_t FaceDataSizeOffset(const std::string& file, const std::size_t layer)
    {
        const std::size_t at = LayerOffsets(file)[layer];
        // The size field follows the name directly: 7 + 2 + 4 = 13 for the base layer.
        return at + 2 + LoadU16(reinterpret_cast<const u8*>(file.data()) + at);
    }

    void Look(const float pitch, const float yaw)
    {
        Matrix4 turnX;
        turnX.SetRotationXYZ(Vec3(pitch, 0.0f, 0.0f));
        Matrix4 turnY;
        turnY.SetRotationXYZ(Vec3(0.0f, yaw, 0.0f));
        // Pitch first, then yaw, as in the GL test. Refreshing the frustum afterwards matters
        // because Render uses it to choose the sides to draw.
        cameras.panorama.SetWorld(turnX * turnY);
        cameras.panorama.RefreshFrustum();
    }

    // One recorded draw, reduced to what tells the tiles apart: the colour shows which picture it
    // belongs to and the centre shows on which side it lies.
    struct DrawnTile {
        Rgb colour;
        Vec3 centre;
    };

    std::vector<DrawnTile> DrawnTiles() const
    {
        std::vector<DrawnTile> tiles;
        for (const DrawRecord& draw : device.Draws()) {
            EXPECT_EQ(draw.vertexFormat, kSpriteVertexFormat);
            const std::vector<SpriteVertex> vertices = draw.VerticesAs<SpriteVertex>();
            Vec3 centre;
            for (const SpriteVertex& vertex : vertices) {
                // Adding each vertex divided by the count gives the average position.
                centre += Vec3(vertex.x, vertex.y, vertex.z) * (1.0f / static_cast<float>(vertices.size()));
            }
            // The first texel stands for the whole tile. A draw without a texture counts as black.
            const u32 pixel = draw.texture != nullptr ? draw.texture->PixelAt(0, 0) : 0;
            tiles.push_back({{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                              static_cast<int>(pixel & 0xFF)},
                             centre});
        }
        return tiles;
    }

    // Allows 16 steps in each channel, as a decoded picture need not give back the exact colour
    // that was saved.
    static bool Near(const Rgb& a, const Rgb& b)
    {
        return std::abs(a.r - b.r) <= 16 && std::abs(a.g - b.g) <= 16 && std::abs(a.b - b.b) <= 16;
    }

    static TempFolder* folder;
    static std::string* bytes;
    RecordingRenderDevice device;
    ViewCameras cameras;
    Panorama panorama;
};

TempFolder* PanoramaFileTest::folder = nullptr;
std::string* PanoramaFileTest::bytes = nullptr;

// The same colour as lamp.bmp in SetUpTestSuite.
const Rgb kLamp = {250, 250, 250};

TEST_F(PanoramaFileTest, TheBaseLayerIsDecodedAtOnceAndOverlaysAreKeptAsBytes)
{
    ReadStandard();
    EXPECT_TRUE(panorama.IsLoaded());
    ASSERT_EQ(panorama.LayerCount(), 3);
    EXPECT_STREQ(panorama.Layer(0).Name(), "base");
    EXPECT_STREQ(panorama.Layer(1).Name(), "lamp");
    EXPECT_STREQ(panorama.Layer(2).Name(), "door");

    const PanoramaLayer& base = panorama.Layer(0);
    EXPECT_TRUE(base.IsVisible());
    EXPECT_TRUE(base.IsDecoded());
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        const PanoramaFace* const side = base.Face(face);
        ASSERT_NE(side, nullptr);
        ASSERT_NE(side->Image(), nullptr);
        EXPECT_FALSE(side->IsAnimated());
        EXPECT_EQ(side->Image()->Width(), 768);
        Vec3 whole[4];
        Panorama::FaceRectToWorld(face, 0.0f, 0.0f, 768.0f, 768.0f, whole);
        ExpectBoxNear(side->Bounds(), BoxOf(whole));
    }
    // Six faces of four tiles each. The count also proves that the overlays have created no
    // textures yet.
    EXPECT_EQ(device.Textures().size(), 24u);

    const PanoramaLayer& lamp = panorama.Layer(1);
    EXPECT_FALSE(lamp.IsVisible());
    EXPECT_FALSE(lamp.IsDecoded());
    // Read from the file's own size field, so the pending bytes are compared with what the file
    // declares.
    const u32 lampDataSize = LoadU32(reinterpret_cast<const u8*>(bytes->data()) + FaceDataSizeOffset(*bytes, 1));
    EXPECT_EQ(lamp.Pending().GetSize(), lampDataSize);
    for (int face = 0; face < 6; ++face) {
        // A present face exists as an empty object before decoding, whereas an absent one is null.
        const bool present = face == 0 || face == 3;
        ASSERT_EQ(lamp.Face(face) != nullptr, present) << face;
        if (present) {
            EXPECT_TRUE(lamp.Face(face)->IsEmpty());
        }
    }
    ASSERT_NE(panorama.Layer(2).Face(5), nullptr);
    EXPECT_EQ(panorama.Layer(2).Face(0), nullptr);
}

TEST_F(PanoramaFileTest, ShowingALayerDecodesItOnceAndPlacesItsPictures)
{
    ReadStandard();
    const i32 lamp = panorama.FindLayer("lamp");
    panorama.SetLayerVisible(lamp, true);
    EXPECT_TRUE(panorama.Layer(lamp).IsDecoded());
    EXPECT_TRUE(panorama.Layer(lamp).IsVisible());
    const std::size_t textures = device.Textures().size();
    // The lamp adds two tiles on each of its two faces, 28 textures in all.
    EXPECT_EQ(textures, 24u + 2u * 2u);

    const PanoramaFace& front = *panorama.Layer(lamp).Face(0);
    ASSERT_NE(front.Image(), nullptr);
    // The box is flat in z. The larger row gives the smaller y: row 456 is about -0.928 and row
    // 200 about 2.372, so the rows swap places between min and max.
    ExpectBoxNear(front.Bounds(), BoundingBox({100 * kPixel - kHalf, kHalf - 456 * kPixel, kHalf},
                                              {484 * kPixel - kHalf, kHalf - 200 * kPixel, kHalf}));

    // Showing it again, whether still visible or after being hidden, must not decode it a second
    // time, so the texture count stays at 28.
    panorama.SetLayerVisible(lamp, true);
    panorama.SetLayerVisible(lamp, false);
    EXPECT_FALSE(panorama.Layer(lamp).IsVisible());
    panorama.SetLayerVisible(lamp, true);
    EXPECT_EQ(device.Textures().size(), textures);

    const i32 door = panorama.FindLayer("door");
    panorama.SetLayerVisible(door, true);
    const PanoramaFace& floor = *panorama.Layer(door).Face(5);
    ASSERT_TRUE(floor.IsAnimated());
    ASSERT_NE(floor.Animation(), nullptr);
    EXPECT_EQ(floor.Animation()->FrameCount(), 2);
    Vec3 corners[4];
    // The door is 64 x 64 pixels at (10, 20), so it ends at (74, 84).
    Panorama::FaceRectToWorld(5, 10.0f, 20.0f, 74.0f, 84.0f, corners);
    ExpectBoxNear(floor.Bounds(), BoxOf(corners));
}

TEST_F(PanoramaFileTest, FindLayerIgnoresCase)
{
    ReadStandard();
    const struct {
        const char* name;
        // "lam" and "lamps" show that the whole name must match, not just a beginning shared by
        // the two.
        i32 layer;
    } cases[] = {{"base", 0}, {"LAMP", 1}, {"Door", 2}, {"lam", -1}, {"lamps", -1}, {"", -1}};
    for (const auto& testCase : cases) {
        EXPECT_EQ(panorama.FindLayer(testCase.name), testCase.layer) << testCase.name;
    }
}

TEST_F(PanoramaFileTest, RotateLayerTurnsItsFacesAboutTheVerticalAxisAndTurnsAddUp)
{
    ReadStandard();
    // The lamp has no bounds to compare until it has been decoded.
    panorama.SetLayerVisible(1, true);
    std::vector<SpriteVertex> before[6];
    for (int face = 0; face < 6; ++face) {
        const Sprite& sprite = panorama.Layer(0).Face(face)->GetSprite();
        // Copied out, because RotateLayer changes the sprite's own vertices.
        before[face].assign(sprite.Vertices(), sprite.Vertices() + sprite.VertexCount());
    }
    const BoundingBox lampBefore = panorama.Layer(1).Face(0)->Bounds();
    panorama.RotateLayer(0.5f, 0);
    panorama.RotateLayer(0.5f, 0);
    Matrix4 turn;
    // Two turns of 0.5 must equal a single turn of 1 radian about y.
    turn.SetAxisAngle(Vec3(0.0f, 1.0f, 0.0f), 1.0f);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        const PanoramaFace& side = *panorama.Layer(0).Face(face);
        for (std::size_t i = 0; i < before[face].size(); ++i) {
            const SpriteVertex& old = before[face][i];
            const SpriteVertex& now = side.GetSprite().Vertices()[i];
            // Vertices are compared one by one, so a turn must also keep their order.
            // TransformNormal is enough for positions here because the matrix has no translation.
            ExpectVecNear(Vec3(now.x, now.y, now.z), turn.TransformNormal(Vec3(old.x, old.y, old.z)), 1e-4f);
        }
        // The bounds must be worked out again from the turned vertices; with the old box, culling
        // would judge the face where it used to be.
        ExpectBoxNear(side.Bounds(), BoxOfVertices(side.GetSprite()));
    }
    // Turning one layer leaves the others in place.
    EXPECT_EQ(panorama.Layer(1).Face(0)->Bounds(), lampBefore);
}

TEST_F(PanoramaFileTest, EachSideDrawsItsBaseFaceThenTheVisibleOverlays)
{
    ReadStandard();
    Look(0.0f, 0.0f);
    panorama.Render(cameras);
    std::vector<DrawnTile> tiles = DrawnTiles();
    // Four tiles mean only the front was drawn; the five other sides are outside the view.
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_TRUE(Near(tiles[0].colour, kFaceStyles[0].colour));
    for (const DrawnTile& tile : tiles) {
        EXPECT_NEAR(tile.centre.z, kHalf, 1e-4f);
    }

    panorama.SetLayerVisible(1, true);
    // The device keeps adding to its list, so each new frame starts with an empty one.
    device.ClearDraws();
    panorama.Render(cameras);
    tiles = DrawnTiles();
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_TRUE(Near(tiles[0].colour, kFaceStyles[0].colour));
    // The four base tiles come first and the two lamp tiles after them. With depth off, this order
    // is what makes the overlay visible.
    EXPECT_TRUE(Near(tiles[4].colour, kLamp));
    EXPECT_TRUE(Near(tiles[5].colour, kLamp));

    Look(0.0f, kPi / 2.0f);
    device.ClearDraws();
    panorama.Render(cameras);
    tiles = DrawnTiles();
    // The lamp also has a picture on face 3, so the right side gives 4 + 2 tiles as well.
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_TRUE(Near(tiles[0].colour, kFaceStyles[3].colour));
    EXPECT_TRUE(Near(tiles[4].colour, kLamp));
    EXPECT_NEAR(tiles[4].centre.x, kHalf, 1e-4f);

    panorama.SetLayerVisible(1, false);
    device.ClearDraws();
    panorama.Render(cameras);
    EXPECT_EQ(DrawnTiles().size(), 4u);
}

TEST_F(PanoramaFileTest, AnOverlayIsNotDrawnWhereItsBaseFaceIsCulled)
{
    ReadStandard();
    panorama.SetLayerVisible(1, true);
    // Half a turn of the base layer alone puts its face 0 behind the camera and face 2 in front,
    // while the lamp stays where it was.
    panorama.RotateLayer(kPi, 0);
    Look(0.0f, 0.0f);
    // Makes sure the lamp's own box is in view. Its absence below can then only come from its base
    // face being culled, not from its own position.
    ASSERT_TRUE(cameras.panorama.GetFrustum().ContainsBox(panorama.Layer(1).Face(0)->Bounds()));
    panorama.Render(cameras);
    const std::vector<DrawnTile> tiles = DrawnTiles();
    ASSERT_EQ(tiles.size(), 4u);
    for (const DrawnTile& tile : tiles) {
        EXPECT_FALSE(Near(tile.colour, kLamp));
    }
    // The tiles drawn belong to face 2, now turned to the front.
    EXPECT_TRUE(Near(tiles[0].colour, kFaceStyles[2].colour));
}

TEST_F(PanoramaFileTest, ASecondReadWhileLoadedReadsNothing)
{
    ReadStandard();
    const PanoramaFace* const first = panorama.Layer(0).Face(0);
    BytesStream stream("garbage");
    // Reading while loaded returns true but leaves the stream untouched, so even bytes that are no
    // panorama do no harm. Clear has to be called before another file can be read.
    EXPECT_TRUE(panorama.Read(stream));
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(panorama.Layer(0).Face(0), first);
    panorama.Clear();
    EXPECT_FALSE(panorama.IsLoaded());
    EXPECT_EQ(panorama.LayerCount(), 0);
}

TEST_F(PanoramaFileTest, LoadReadsThroughTheFileSystem)
{
    folder->Write("Data/Scenes/pano.kpn", *bytes);
    // Differs from the standard file only in the last character of the magic.
    folder->Write("Data/Scenes/other.kpn", "KPN12" + bytes->substr(5));
    SetModuleFolderForTesting(folder->Path().c_str());
    const std::unique_ptr<FileSystem> fileSystem(CreateFileSystem("Data"));
    g_fileSystem = fileSystem.get();

    // Written in a different case from the file on disk, so the lookup must ignore case in both
    // the folder and the file name.
    EXPECT_TRUE(panorama.Load("scenes\\PANO.kpn"));
    EXPECT_EQ(panorama.LayerCount(), 3);
    EXPECT_TRUE(panorama.Load("Scenes\\pano.kpn"));
    Panorama missing;
    EXPECT_FALSE(missing.Load("Scenes\\missing.kpn"));
    Panorama wrongMagic;
    // A file that exists but cannot be read as a panorama still gives true, while the missing one
    // above gives false.
    EXPECT_TRUE(wrongMagic.Load("Scenes\\other.kpn"));
    EXPECT_FALSE(wrongMagic.IsLoaded());
    EXPECT_EQ(wrongMagic.LayerCount(), 0);

    g_fileSystem = nullptr;
    SetModuleFolderForTesting(nullptr);
}

TEST_F(PanoramaFileTest, DamagedFilesAreRefusedAndLeaveThePanoramaEmpty)
{
    const std::string& good = *bytes;
    const std::vector<std::size_t> layers = LayerOffsets(good);
    // Makes a fresh copy for each case and passes the change a pointer to the given offset, so the
    // cases cannot affect each other.
    const auto patched = [&good](const std::size_t at, const std::function<void(u8*)>& change) {
        std::string copy = good;
        change(reinterpret_cast<u8*>(copy.data()) + at);
        return copy;
    };
    const auto plusOne = [](u8* field) { StoreU32(field, LoadU32(field) + 1); };
    // The cuts follow the layout: 8 bytes leave half of the name length, 10 leave one letter of
    // "base", and 30 fall inside the 35-byte block, which runs from 13 to 48. The 2 + 4 + 35 steps
    // over a record's length, its four-letter name and its block; the 5 more in the last case
    // reach the first byte of the first picture.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"magic only", good.substr(0, 5)},
        {"another magic", "KPN12" + good.substr(5)},
        {"cut inside the first name length", good.substr(0, 8)},
        {"cut inside the first name", good.substr(0, 10)},
        {"cut inside the first layer block", good.substr(0, 30)},
        {"cut inside the base faces", good.substr(0, 5000)},
        {"cut inside the last layer's face data", good.substr(0, good.size() - 1)},
        {"cut after an overlay's layer block", good.substr(0, layers[2] + 2 + 4 + 35)},
        {"more layers than the file holds", patched(5, [](u8* field) { StoreU16(field, 0xFFFF); })},
        {"one layer more than written", patched(5, [](u8* field) { StoreU16(field, 4); })},
        {"a name longer than the file", patched(layers[1], [](u8* field) { StoreU16(field, 0xFFFF); })},
        {"last face data size past the end", patched(FaceDataSizeOffset(good, 2), plusOne)},
        {"base face record that is not an image", patched(layers[0] + 2 + 4 + 35 + 5, [](u8* magic) { magic[0] = 'X'; })},
    };
    for (const auto& testCase : cases) {
        Panorama damaged;
        BytesStream stream(testCase.file);
        EXPECT_FALSE(damaged.Read(stream)) << testCase.what;
        EXPECT_FALSE(damaged.IsLoaded()) << testCase.what;
        EXPECT_EQ(damaged.LayerCount(), 0) << testCase.what;
        // A refused panorama must still be usable, so rendering it has to draw nothing; the check
        // after the loop covers all the cases.
        damaged.Render(cameras);
    }
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(PanoramaFileTest, TheBaseLayerIsReadInPlaceWhateverItsFaceDataSizeSays)
{
    // The base pictures are decoded straight from the stream, so a size that is zero, too small or
    // far past the end of the file changes nothing. Overlays are different: their size decides how
    // many bytes are set aside.
    for (const u32 size : {0u, 1u, 0xFFFFFFFFu}) {
        std::string file = *bytes;
        StoreU32(reinterpret_cast<u8*>(file.data()) + FaceDataSizeOffset(file, 0), size);
        Panorama read;
        BytesStream stream(file);
        ASSERT_TRUE(read.Read(stream)) << size;
        EXPECT_EQ(read.LayerCount(), 3) << size;
        EXPECT_EQ(stream.Tell(), file.size()) << size;
        // Decoding the last layer shows that the layers after the base were still found at the
        // right place.
        read.SetLayerVisible(2, true);
        ASSERT_NE(read.Layer(2).Face(5), nullptr) << size;
        EXPECT_TRUE(read.Layer(2).Face(5)->IsAnimated()) << size;
    }
}

TEST_F(PanoramaFileTest, AnOverlayWithoutFacesStillConsumesItsFaceData)
{
    std::string file = *bytes;
    // From the size field, 4 bytes of size and 25 more lead to the six face flags.
    const std::size_t lampPresent = FaceDataSizeOffset(file, 1) + 4 + 25;
    // Only the flags are cleared. The size and the face data stay, so the reader must skip that
    // data by its size to reach the door layer.
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(lampPresent), 6, '\0');
    BytesStream stream(file);
    ASSERT_TRUE(panorama.Read(stream));
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(panorama.Layer(1).Face(face), nullptr);
    }
    panorama.SetLayerVisible(2, true);
    ASSERT_NE(panorama.Layer(2).Face(5), nullptr);
    // The door decodes as usual, which it could not do if the lamp's bytes had been left in the
    // stream.
    EXPECT_TRUE(panorama.Layer(2).Face(5)->IsAnimated());
}

TEST_F(PanoramaFileTest, ABadOverlayRecordLeavesItsFacesEmpty)
{
    std::string file = *bytes;
    // The same way to the flags, and then past the six of them to the first face record.
    const std::size_t lampFaces = FaceDataSizeOffset(file, 1) + 4 + 25 + 6;
    // Spoils the first byte of the picture on face 0, after the kind byte and the four of
    // position.
    file[lampFaces + 5] = 'X';
    BytesStream stream(file);
    // The read still succeeds, because an overlay's bytes are not examined until the layer is
    // shown.
    ASSERT_TRUE(panorama.Read(stream));
    panorama.SetLayerVisible(1, true);
    EXPECT_TRUE(panorama.Layer(1).Face(0)->IsEmpty());
    // Face 3 is empty too, although its own record was not changed: the records lie one after
    // another, and the first bad one ends the decoding.
    EXPECT_TRUE(panorama.Layer(1).Face(3)->IsEmpty());
    Look(0.0f, 0.0f);
    panorama.Render(cameras);
    // Only the four base tiles are drawn; an empty overlay face adds nothing.
    EXPECT_EQ(DrawnTiles().size(), 4u);
}

}  // namespace
