/*
 * Tests entering a panorama node with real files in a temporary program folder. Enter loads the
 * panorama, enables the hotspots, ends an old drag and runs the entry commands, which the fake
 * game records. A missing panorama stops it before those commands, while a file with another magic
 * does not.
 */
#include "compat/win32/Win32Module.h"
#include "graphics/ImageBytes.h"
#include "platform/FileSystem.h"
#include "tests/scene/PanoNodeFixture.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

namespace {

// A panorama file of one base layer without faces.
std::string EmptyPanorama()
{
    // The two dots hold the place of the 16-bit layer count, written over them at offset 5, right
    // after the magic.
    std::string bytes = "KPN13..";
    StoreU16(reinterpret_cast<u8*>(bytes.data()) + 5, 1);
    const std::string name = "base";
    // A layer is a 16-bit name length, the name and 35 zero bytes, 41 bytes for "base".
    std::string layer(2 + name.size() + 35, '\0');
    StoreU16(reinterpret_cast<u8*>(layer.data()), static_cast<u16>(name.size()));
    layer.replace(2, name.size(), name);
    return bytes + layer;
}

// The node's file system over a program folder whose "Data\level" holds "a.kpn".
class PanoEnterTest : public PanoNodeFixture {
protected:
    PanoEnterTest()
    {
        std::filesystem::create_directories(program.Path() / "Data");
        SetModuleFolderForTesting(program.Path().c_str());
        program.Write("Data/level/a.kpn", EmptyPanorama());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        pano->SetDirFromPath("level\\hall.xml");
    }

    ~PanoEnterTest() override
    {
        // The global is cleared before its object is destroyed. The node itself goes later, in the
        // destructor of the base fixture.
        g_fileSystem = nullptr;
        fileSystem.reset();
        SetModuleFolderForTesting(nullptr);
    }

    TempFolder program;
    std::unique_ptr<FileSystem> fileSystem;
};

const std::string kNode = R"(<panorama file="a.kpn"/><hotspots><hotspot id="4" side="N" min="0,0" max="768,768"/>)"
                          R"(</hotspots><entry><cmd name="set_var" var="entered" val="1"/></entry>)";

TEST_F(PanoEnterTest, EnteringEnablesEveryHotspotAndRunsTheEntryList)
{
    LoadPano(kNode);
    // The range takes in id 4, so the hit below can come just from Enter enabling the hotspot
    // again.
    pano->DisableHotspots(0, 10);
    ASSERT_TRUE(pano->Enter());
    EXPECT_TRUE(pano->HitTestHotspots(Vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(game.WasCalled("SetVariable(entered,1)"));
}

TEST_F(PanoEnterTest, EnteringEndsADragLeftFromTheLastVisit)
{
    settings.transSpeed = 0.01f;
    LoadPano(kNode);
    ASSERT_TRUE(pano->Enter());
    Frame(400, 300, true);
    Frame(500, 300, true);
    // The button is still down here, so no release has ended the drag or its yaw speed of 1.
    pano->Unload();
    ASSERT_TRUE(pano->Enter());
    EXPECT_FALSE(pano->IsDragging());
    EXPECT_FLOAT_EQ(pano->YawSpeed(), 0.0f);
}

TEST_F(PanoEnterTest, AMissingPanoramaFailsTheEnterBeforeTheEntryList)
{
    LoadPano(R"(<panorama file="missing.kpn"/><entry><cmd name="set_var" var="entered" val="1"/></entry>)");
    EXPECT_FALSE(pano->Enter());
    EXPECT_FALSE(game.WasCalled("SetVariable(entered,1)"));
}

TEST_F(PanoEnterTest, APanoramaOfAnotherMagicIsEnteredEmpty)
{
    // Dropping the first five bytes swaps the magic and keeps the rest of the file intact.
    program.Write("Data/level/other.kpn", "KPN12" + EmptyPanorama().substr(5));
    LoadPano(R"(<panorama file="other.kpn"/><entry><cmd name="set_var" var="entered" val="1"/></entry>)");
    EXPECT_TRUE(pano->Enter());
    EXPECT_TRUE(game.WasCalled("SetVariable(entered,1)"));
    ASSERT_NE(pano->GetPanorama(), nullptr);
    EXPECT_FALSE(pano->GetPanorama()->IsLoaded());
    EXPECT_EQ(pano->GetPanorama()->LayerCount(), 0);
}

}  // namespace
