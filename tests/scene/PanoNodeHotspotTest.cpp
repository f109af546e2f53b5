/*
 * Tests which hotspots a panorama node keeps from its XML, which of them a view direction hits,
 * and where they lie on the cube. A hotspot must be loaded and then enabled before it can be hit,
 * and LoadPano of the fixture does both. The pick ray is checked against the forward projection,
 * so that the pixel under the mouse and the point drawn there agree.
 */
#include "graphics/Matrix4.h"
#include "tests/scene/PanoNodeFixture.h"

#include <cmath>

namespace {

const std::string kWholeNorth = R"(min="0,0" max="768,768")";
// The same square as kWholeNorth, given as cube coordinates from the top left corner round to the
// bottom left.
const std::string kExplicitNorth =
    R"(p1="-4.95,4.95,4.95" p2="4.95,4.95,4.95" p3="4.95,-4.95,4.95" p4="-4.95,-4.95,4.95")";
// Points through the middle of the north face, pixel 384,384.
const Vec3 kAhead(0.0f, 0.0f, 1.0f);

// For a hotspot that is skipped, face is not compared. One given by its own corners has no cube
// side and expects -1.
struct ParseCase {
    std::string hotspot;
    bool loaded;
    i32 face;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const ParseCase& testCase, std::ostream* os)
{
    *os << "hotspot=" << (testCase.hotspot) << " loaded=" << static_cast<int>(testCase.loaded)
        << " face=" << testCase.face;
}

class PanoHotspotParseTest : public PanoNodeFixture, public testing::WithParamInterface<ParseCase> {};

TEST_P(PanoHotspotParseTest, ValidHotspotsAreKeptAndInvalidOnesSkipped)
{
    LoadPano("<hotspots>" + GetParam().hotspot + "</hotspots>");
    ASSERT_EQ(pano->Hotspots().size(), GetParam().loaded ? 1u : 0u) << GetParam().hotspot;
    if (GetParam().loaded) {
        EXPECT_EQ(pano->Hotspots()[0].face, GetParam().face);
        EXPECT_TRUE(pano->HitTestHotspots(kAhead));
    }
}

// The first letter picks the side and must be a capital, except that both X and x announce
// explicit corners. A side without both min and max is not enough.
INSTANTIATE_TEST_SUITE_P(
    Sides, PanoHotspotParseTest,
    testing::Values(ParseCase{R"(<hotspot id="1" side="N" )" + kWholeNorth + "/>", true, 0},
                    ParseCase{R"(<hotspot id="1" side="North" )" + kWholeNorth + "/>", true, 0},
                    ParseCase{R"(<hotspot id="1" side="X" )" + kExplicitNorth + "/>", true, -1},
                    ParseCase{R"(<hotspot id="1" side="x" )" + kExplicitNorth + "/>", true, -1},
                    ParseCase{R"(<hotspot id="1" side="n" )" + kWholeNorth + "/>", false, -1},
                    ParseCase{R"(<hotspot id="1" side="Q" )" + kWholeNorth + "/>", false, -1},
                    ParseCase{R"(<hotspot id="1" )" + kWholeNorth + "/>", false, -1},
                    ParseCase{R"(<hotspot id="1" side="N" min="0,0"/>)", false, -1},
                    ParseCase{R"(<hotspot id="1" side="N" max="768,768"/>)", false, -1},
                    ParseCase{R"(<hotspot id="1" side="" )" + kWholeNorth + "/>", false, -1}));

// Hovered gives the index in the file, not the id, and the comment element takes no index. Both
// hotspots cover the middle, so disabling id 7 uncovers index 1, and disabling id 8 as well leaves
// -1.
TEST_F(PanoNodeFixture, TheFirstEnabledHotspotInFileOrderWins)
{
    LoadPano(R"(<hotspots><hotspot id="7" side="N" )" + kWholeNorth + R"(/><comment/>)"
             R"(<hotspot id="8" side="N" min="300,300" max="468,468"/></hotspots>)");
    ASSERT_TRUE(pano->HitTestHotspots(kAhead));
    EXPECT_EQ(pano->Hovered(), 0);
    pano->DisableHotspots(7, 7);
    ASSERT_TRUE(pano->HitTestHotspots(kAhead));
    EXPECT_EQ(pano->Hovered(), 1);
    pano->DisableHotspots(8, 8);
    EXPECT_FALSE(pano->HitTestHotspots(kAhead));
    EXPECT_EQ(pano->Hovered(), -1);
}

TEST_F(PanoNodeFixture, HotspotsAreDisabledUntilEnabled)
{
    // LoadPano would enable the hotspots, so the node is loaded directly here.
    TiXmlDocument document;
    document.Parse((R"(<node type="pano"><hotspots><hotspot id="3" side="N" )" + kWholeNorth + "/></hotspots></node>").c_str());
    pano->Load(document.RootElement());
    EXPECT_FALSE(pano->HitTestHotspots(kAhead));
    // The range includes its upper end, or id 3 would stay disabled.
    pano->EnableHotspots(2, 3);
    EXPECT_TRUE(pano->HitTestHotspots(kAhead));
}

// The file text holds the children of the node, whose order matters here.
struct TurnCase {
    std::string file;
    bool hitAhead;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const TurnCase& testCase, std::ostream* os)
{
    *os << "file=" << (testCase.file) << " hitAhead=" << static_cast<int>(testCase.hitAhead);
}

class PanoHotspotTurnTest : public PanoNodeFixture, public testing::WithParamInterface<TurnCase> {};

TEST_P(PanoHotspotTurnTest, HotspotsFollowTheTurnReadBeforeThemWhenHProtIsSet)
{
    LoadPano(GetParam().file);
    ASSERT_EQ(pano->Hotspots().size(), 1u);
    EXPECT_EQ(pano->HitTestHotspots(kAhead), GetParam().hitAhead) << GetParam().file;
    if (!GetParam().hitAhead) {
        // A quarter turn takes the hotspot to one of the two sides. Exactly one must be hit,
        // whichever it is.
        EXPECT_NE(pano->HitTestHotspots(Vec3(1.0f, 0.0f, 0.0f)), pano->HitTestHotspots(Vec3(-1.0f, 0.0f, 0.0f)));
    }
}

const std::string kSmallNorth = R"(<hotspots><hotspot id="1" side="N" min="300,300" max="468,468"/></hotspots>)";

// A missing HProt counts as set, and "no" switches the turn off. A panorama element that follows
// the hotspots comes too late to turn them.
INSTANTIATE_TEST_SUITE_P(
    Turns, PanoHotspotTurnTest,
    testing::Values(TurnCase{R"(<panorama file="a.kpn" rotateY="90"/>)" + kSmallNorth, false},
                    TurnCase{R"(<panorama file="a.kpn" rotateY="90" HProt="TRUE"/>)" + kSmallNorth, false},
                    TurnCase{R"(<panorama file="a.kpn" rotateY="90" HProt="no"/>)" + kSmallNorth, true},
                    TurnCase{kSmallNorth + R"(<panorama file="a.kpn" rotateY="90"/>)", true},
                    TurnCase{R"(<panorama file="a.kpn" rotateY="0"/>)" + kSmallNorth, true}));

// The screen pixel where the renderer draws a cube point through the camera.
void DrawnPixel(const Camera& camera, const Vec3& point, i32& x, i32& y)
{
    // The division by w gives -1 to 1 on both axes, which is stretched over 800 by 600 pixels with
    // y turned downwards. For example 0.5, 0.5 lands on pixel 600, 150.
    const Vec4 eye = camera.View().Transform(point);
    const Vec4 clip = camera.Projection().Transform(Vec3(eye.x, eye.y, eye.z));
    x = static_cast<i32>(std::lround((clip.x / clip.w + 1.0f) * 400.0f));
    y = static_cast<i32>(std::lround((1.0f - clip.y / clip.w) * 300.0f));
}

// Projects a point to a pixel and picks a ray back through that pixel, which must point at the
// same place. The tolerance leaves room for rounding to whole pixels.
TEST_F(PanoNodeFixture, ThePickRayMeetsWhatIsDrawnAtThePixel)
{
    const f32 views[][3] = {{0.0f, 0.0f, 0.0f}, {0.3f, -1.2f, 0.0f}, {-0.6f, 2.5f, 0.0f}};
    const Vec3 points[] = {Vec3(3.6f, 2.4f, 4.95f), Vec3(-3.5f, -2.5f, 4.95f), Vec3(0.0f, 0.0f, 4.95f)};
    for (const auto& view : views) {
        pano->SetRotation(view);
        const Matrix4& world = pano->Cameras().panorama.World();
        for (const Vec3& local : points) {
            // Turning the point with the camera keeps it in view, so the same three points serve
            // every rotation.
            const Vec3 point = world.TransformNormal(local);
            i32 x = 0;
            i32 y = 0;
            DrawnPixel(pano->Cameras().panorama, point, x, y);
            ASSERT_GT(x, 0);
            ASSERT_LT(x, 800);
            const Vec3 picked = PickDirection(pano->Cameras().panorama, x, y).Normalized();
            const Vec3 wanted = point.Normalized();
            EXPECT_NEAR(picked.x, wanted.x, 0.003f);
            EXPECT_NEAR(picked.y, wanted.y, 0.003f);
            EXPECT_NEAR(picked.z, wanted.z, 0.003f);
        }
    }
}

// With nothing hovered the centre is 10 units ahead. The hotspot spans x from -4.95 to 0 and y
// from 4.95 to 0, so its middle is -2.475, 2.475. The direction used for the hit passes through
// that very point.
TEST_F(PanoNodeFixture, TheHoveredCentreIsTheMiddleOfTheHotspotElseTenUnitsAhead)
{
    LoadPano(R"(<hotspots><hotspot id="1" side="N" min="0,0" max="384,384"/></hotspots>)");
    Vec3 centre;
    pano->GetHoveredHotspotCenter(&centre);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    ASSERT_TRUE(pano->HitTestHotspots(Vec3(-0.5f, 0.5f, 1.0f)));
    pano->GetHoveredHotspotCenter(&centre);
    EXPECT_NEAR(centre.x, -2.475f, 1e-4f);
    EXPECT_NEAR(centre.y, 2.475f, 1e-4f);
    EXPECT_NEAR(centre.z, 4.95f, 1e-4f);
}

// A longer name is cut to 99 characters, and the load carries on.
TEST_F(PanoNodeFixture, TheLoaderKeepsNinetyNineCharactersOfThePanoramaFile)
{
    LoadPano(R"(<panorama file=")" + std::string(150, 'p') + R"("/>)");
    EXPECT_EQ(std::string(pano->PanoramaFile()), std::string(99, 'p'));
}

}  // namespace
