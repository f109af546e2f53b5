/*
 * Checks how materials turn XML into texture paths, colour textures and names, and how they treat
 * the device textures they own. Each test parses a string through the fixture and reads the
 * outcome from the material or from the recording device, whose texture records outlive the
 * release of the texture. Colour textures are made during parsing, while texture files are loaded
 * at Bind, so the file-loading test also needs a resource manager and a temporary folder. Refused
 * file names are checked through captured stderr.
 */
#include "graphics/Material.h"
#include "graphics/ResourceManager.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/support/RecordingRenderDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

class MaterialTest : public testing::Test {
protected:
    void SetUp() override { device.Install(); }

    const TiXmlElement& Parse(const std::string& xml)
    {
        // TinyXML's Parse adds to what the document already holds, so without Clear a second call
        // would still return the first root. The returned element belongs to the document and is
        // valid until the next call.
        document.Clear();
        document.Parse(xml.c_str());
        return *document.RootElement();
    }

    RecordingRenderDevice device;
    TiXmlDocument document;
};

TEST_F(MaterialTest, TextureFilesAreAppendedToTheModelFolder)
{
    struct Case {
        const char* xml;
        const char* path;
    };
    // Each texture element appends its file name to the path built so far, so two of them give
    // "a.jpgb.jpg". A texture without a file, or an unknown child, adds nothing. A refused name is
    // skipped alone: the b.jpg after it is still appended.
    const Case cases[] = {
        {"<material name='a'><texture file='glass.jpg'/></material>", "Models\\lamp\\glass.jpg"},
        {"<material name='a'><texture file='a.jpg'/><texture file='b.jpg'/></material>", "Models\\lamp\\a.jpgb.jpg"},
        {"<material name='a'><texture/><shine/></material>", "Models\\lamp\\"},
        // Names that leave the data folder are refused: the folder alone stays.
        {"<material name='a'><texture file='..\\..\\..\\secret.jpg'/></material>", "Models\\lamp\\"},
        {"<material name='a'><texture file='\\etc\\secret.jpg'/></material>", "Models\\lamp\\"},
        {"<material name='a'><texture file='c:\\secret.jpg'/><texture file='b.jpg'/></material>",
         "Models\\lamp\\b.jpg"},
    };
    for (const Case& c : cases) {
        Material material;
        // Capturing has to start before Parse, and it is ended in each round because googletest
        // allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        material.Parse(Parse(c.xml), "Models\\lamp\\");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(material.TexturePath(), c.path) << c.xml;
        EXPECT_STREQ(material.Name(), "a");
        // Compares two booleans: the refusal must be printed exactly for the cases whose XML
        // contains "secret", and not for the harmless ones.
        EXPECT_EQ(said.find("leaves the data folder; refused") != std::string::npos,
                  std::string(c.xml).find("secret") != std::string::npos)
            << c.xml << ": " << said;
    }
}

// A refused name is said as given, with the bytes that would steer a terminal escaped.
TEST_F(MaterialTest, ARefusedTextureNameIsSaidEscaped)
{
    struct Case {
        const char* xml;
        const char* said;
    };
    // Backslashes of the name are printed as they are, while control bytes become \x and two hex
    // digits, in the material's name as well. The literal is split after \x9b because a hex escape
    // takes in each hex digit that follows and would swallow the 2.
    const Case cases[] = {
        {"<material name='a'><texture file='..\\\x1b[2J.jpg'/></material>",
         "caldrevin: material \"a\": the texture \"..\\\\x1b[2J.jpg\" leaves the data folder; refused\n"},
        {"<material name='a'><texture file='\\\x1b]0;owned\x07.jpg'/></material>",
         "caldrevin: material \"a\": the texture \"\\\\x1b]0;owned\\x07.jpg\" leaves the data folder; refused\n"},
        {"<material name='\x1b[31mred'><texture file='c:\\\x9b" "2J.jpg'/></material>",
         "caldrevin: material \"\\x1b[31mred\": the texture \"c:\\\\x9b2J.jpg\" leaves the data folder; refused\n"},
    };
    for (const Case& c : cases) {
        Material material;
        testing::internal::CaptureStderr();
        material.Parse(Parse(c.xml), "Models\\lamp\\");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_STREQ(material.TexturePath(), "Models\\lamp\\");
    }
}

TEST_F(MaterialTest, ColourTexturesAreFourByFourTruncatedAndClamped)
{
    struct Case {
        const char* rgba;
        u32 argb;
    };
    // Components are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives
    // 63. Values outside 0 to 1 are clamped first, and a component left out counts as 1, hence
    // 255.
    const Case cases[] = {
        {"1,0.5,0,1", PackArgb(255, 127, 0, 255)},
        {"2,-1,0.25", PackArgb(255, 0, 63, 255)},
        {"0.2", PackArgb(51, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        Material material;
        material.Parse(Parse(std::string("<material name='c'><color rgba='") + c.rgba + "'/></material>"), "");
        ASSERT_NE(material.GetTexture(), nullptr) << c.rgba;
        // Earlier rounds leave their released records in the list, so the newest one is this
        // material's texture.
        const TextureRecord& texture = *device.Textures().back();
        EXPECT_EQ(texture.width, 4);
        EXPECT_EQ(texture.height, 4);
        EXPECT_EQ(texture.flags, 0u);
        // Pixel (3, 3) is the last of the 4 by 4, so the fill must have reached the end.
        EXPECT_EQ(texture.PixelAt(3, 3), c.argb) << c.rgba;
    }
}

TEST_F(MaterialTest, ASecondColourReleasesTheFirstTextureAndDestructionReleasesTheLast)
{
    {
        Material material;
        // The second colour replaces the first; the first texture must be released at that moment
        // and not left until the material dies.
        material.Parse(Parse("<material><color rgba='1,0,0,1'/><color rgba='0,1,0,1'/></material>"), "");
        ASSERT_EQ(device.Textures().size(), 2u);
        EXPECT_TRUE(device.Textures()[0]->released);
        EXPECT_FALSE(device.Textures()[1]->released);
        material.Bind();
        ASSERT_FALSE(device.Textures().empty());
    }
    EXPECT_TRUE(device.Textures()[1]->released);
}

TEST_F(MaterialTest, OnlyMaterialChildrenCountAndNamesAreFoundWithoutRegardToCase)
{
    MaterialList list;
    // The light element is passed over and takes no index, so Glass is at 1 and not at 2.
    list.Load(Parse("<materials><material name='Wood'/><light/><material name='Glass'/></materials>"), "M\\");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Dir(), "M\\");
    EXPECT_EQ(list.Find("gLASS"), &list.At(1));
    EXPECT_EQ(list.Find("light"), nullptr);
}

TEST_F(MaterialTest, ATextureThatFailedToLoadIsNotTriedAgainAtEveryBind)
{
    const TempFolder folder;
    ASSERT_TRUE(CreateResourceManager(false));
    Material material;
    // The folder needs its closing backslash, because the file name is appended to it without a
    // separator.
    material.Parse(Parse("<material name='m'><texture file='late.tga'/></material>"),
                   (folder.WindowsPath() + "\\").c_str());
    // The file does not exist yet, so this load fails and the material remembers the failure.
    material.Bind();
    EXPECT_EQ(material.GetTexture(), nullptr);
    // Two by two pixels of three bytes each, 12 bytes for the 24-bit image.
    const image_test::Bytes pixels(2 * 2 * 3, 200);
    const image_test::Bytes tga = image_test::TgaFile(2, 24, 2, 2, pixels);
    folder.Write("late.tga", std::string(tga.begin(), tga.end()));
    material.Bind();
    EXPECT_EQ(material.GetTexture(), nullptr);
    // A new material has no failure on record. That it loads proves the file is good, so the null
    // above comes from the remembered failure.
    Material fresh;
    fresh.Parse(Parse("<material name='m'><texture file='late.tga'/></material>"),
                (folder.WindowsPath() + "\\").c_str());
    fresh.Bind();
    EXPECT_NE(fresh.GetTexture(), nullptr);
    DestroyResourceManager();
}

}  // namespace
