/*
 * Exercises the global resource manager: choosing a codec by file name, loading from disk or from
 * a package, making textures and saving screenshots. The fixture creates a manager for plain files
 * before a test body and destroys it afterwards. A test that needs packages calls ReadFromPackage,
 * which replaces that manager and sets g_fileSystem to a file system owned by the fixture, and
 * TearDown undoes this. Tests that make textures or screenshots first put a FakeRenderDevice on
 * the stack and then read from it what was asked of the device.
 */
#include "graphics/ResourceManager.h"

#include "compat/win32/Win32Module.h"
#include "graphics/BmpCodec.h"
#include "graphics/RenderDevice.h"
#include "platform/EngineClock.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"
#include "tests/graphics/images/FakeRenderDevice.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/common/FlatPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace image_test;

// Built from a range and not from a C string, so the zero bytes inside a picture survive the way
// into folder.Write and the package.
std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes Tga32(const u16 width, const u16 height)
{
    // Type 2 is uncompressed true colour, so the data is simply 4 bytes a pixel: a 2 x 2 picture
    // takes 16. The unsigned 4u keeps the product unsigned.
    return TgaFile(2, 32, width, height, Bytes(4u * width * height, 0x7F));
}

// The resource manager is released, never deleted: one per test, made and destroyed globally.
class ResourceManagerTest : public testing::Test {
protected:
    ResourceManagerTest() { CreateResourceManager(false); }
    ~ResourceManagerTest() override { DestroyResourceManager(); }

    std::string DiskPath(const std::string& name) const { return folder.WindowsPath() + "\\" + name; }

    // From here pictures are read through a file system over the folder's "Data" with
    // "System\system.kfl" of these files mounted.
    void ReadFromPackage(const std::initializer_list<std::pair<std::string_view, std::string_view>> files)
    {
        // The manager made by the constructor reads plain files, so it is replaced by one that
        // reads packages.
        DestroyResourceManager();
        // An ASSERT leaves only this function, not the calling test, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(CreateResourceManager(true));
        // "Data" is a relative name, so the folder it is looked up in is set before the file
        // system is created.
        SetModuleFolderForTesting(folder.Path().c_str());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        // The package has to be on disk before Mount opens it. Its entries are named relative to
        // "system", so the entry "fx\snow.jpg" is asked for as "System\fx\snow.jpg".
        WritePackage(folder, "Data/System/system.kfl", PackageImageOf("system", files));
        ASSERT_TRUE(fileSystem->Mount("System\\system.kfl"));
    }

    void TearDown() override
    {
        // Only tests that called ReadFromPackage have something to undo. The global pointer is
        // cleared before the object it points to is freed, and the manager still exists at this
        // time because the fixture's destructor runs after TearDown.
        if (fileSystem != nullptr) {
            g_fileSystem = nullptr;
            SetModuleFolderForTesting(nullptr);
            fileSystem.reset();
        }
    }

    TempFolder folder;
    std::unique_ptr<FileSystem> fileSystem;
};

// The tga field picks the format of the bytes written, independently of the name, and loads is the
// outcome the name should lead to.
struct NameCase {
    const char* name;
    bool tga;
    bool loads;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const NameCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ResourceManagerNameTest : public ResourceManagerTest, public testing::WithParamInterface<NameCase> {};

TEST_P(ResourceManagerNameTest, TheLastFourCharactersChooseTheCodec)
{
    const std::string name = GetParam().name;
    // The content is a complete picture in each case, so a refusal comes from the name:
    // "picture.jpeg" ends in "jpeg" and "mask.tgax" in "tgax", neither of which is an extension
    // with its dot. DiskPath puts a backslash before the bare "jpg", so its last four characters
    // are not ".jpg" either.
    folder.Write(name, GetParam().tga ? Text(Tga32(2, 2)) : Text(EncodeJpeg(GradientBitmap(4, 4))));
    Bitmap out;
    EXPECT_EQ(g_resourceManager->LoadImage(DiskPath(name).c_str(), out), GetParam().loads);
    EXPECT_EQ(out.HasPixels(), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Names, ResourceManagerNameTest,
                         testing::Values(NameCase{"picture.JPG", false, true}, NameCase{"picture.jpg", false, true},
                                         NameCase{"picture.jpeg", false, false}, NameCase{"mask.TgA", true, true},
                                         NameCase{"mask.tgax", true, false}, NameCase{"picture.bmp", false, false},
                                         NameCase{"jpg", false, false}));

TEST_F(ResourceManagerTest, NamesShorterThanTheExtensionReadNothingBeforeThem)
{
    for (const char* name : {"", "g", "pg", "jpg"}) {
        // A block of exactly the name's size: reading before it is an error the sanitizer reports.
        const std::size_t size = std::char_traits<char>::length(name) + 1;
        const std::unique_ptr<char[]> exact(new char[size]);
        // The terminating zero is copied too, so "jpg" fills a block of 4 bytes and the empty name
        // a block of 1.
        std::copy(name, name + size, exact.get());
        Bitmap out;
        EXPECT_FALSE(g_resourceManager->LoadImage(exact.get(), out)) << name;
    }
}

TEST_F(ResourceManagerTest, AMissingFileLoadsNothing)
{
    Bitmap out;
    EXPECT_FALSE(g_resourceManager->LoadImage(DiskPath("none.jpg").c_str(), out));
    EXPECT_EQ(g_resourceManager->LoadTexture(DiskPath("none.jpg").c_str(), 0), nullptr);
}

// A picture larger than any real one (a sparse file here) is refused before it is read into memory.
TEST_F(ResourceManagerTest, APictureTooLargeToReadWholeLoadsNothing)
{
    const std::filesystem::path huge = folder.Write("huge.tga", Text(Tga32(2, 2)));
    // One byte past the limit is enough. The header at the start is still that of a good 2 x 2
    // picture, so only the length can cause the refusal.
    std::filesystem::resize_file(huge, static_cast<std::uintmax_t>(kLargestWholeFile) + 1);
    Bitmap out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(g_resourceManager->LoadImage(DiskPath("huge.tga").c_str(), out));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("more than the 134217728 a file read whole may hold"),
              std::string::npos);
    // Cutting the file back to its first length restores the original bytes, and its loading now
    // shows that nothing but the length was wrong.
    std::filesystem::resize_file(huge, Tga32(2, 2).size());
    EXPECT_TRUE(g_resourceManager->LoadImage(DiskPath("huge.tga").c_str(), out));
}

TEST_F(ResourceManagerTest, MakesTheEngineClockAndDestroysIt)
{
    EXPECT_NE(g_engineClock, nullptr);
    EXPECT_FALSE(g_resourceManager->UsesPackages());
    EXPECT_FALSE(ReadsFromPackages());
    // The manager and the clock go together. A new manager is made below, this time for packages,
    // which also leaves the fixture's destructor one to destroy.
    DestroyResourceManager();
    EXPECT_EQ(g_resourceManager, nullptr);
    EXPECT_EQ(g_engineClock, nullptr);
    ASSERT_TRUE(CreateResourceManager(true));
    EXPECT_NE(g_engineClock, nullptr);
    EXPECT_TRUE(ReadsFromPackages());
}

TEST_F(ResourceManagerTest, APackagedPictureLoadsThroughTheFileSystem)
{
    // The entry is packed in lower case and asked for in mixed case, so the lookup has to ignore
    // case.
    ASSERT_NO_FATAL_FAILURE(ReadFromPackage({{"pictures\\sky.jpg", Text(EncodeJpeg(GradientBitmap(6, 5)))}}));
    Bitmap out;
    EXPECT_TRUE(g_resourceManager->LoadImage("System\\Pictures\\Sky.jpg", out));
    EXPECT_EQ(out.Width(), 6);
    EXPECT_EQ(out.Height(), 5);
}

// A small packaged file of a picture past 8192 x 8192 pixels makes no texture and is named by the
// path the game gave, as the tools name it.
TEST_F(ResourceManagerTest, APicturePastTheBoundMakesNoTextureAndIsNamed)
{
    FakeRenderDevice device;
    const std::string jpeg = Text(FlatGreyJpeg(16384, 16384));
    const std::string tga = Text(FlatRunLengthTga(16384, 16384, 32, 1, 2, 3));
    ASSERT_NO_FATAL_FAILURE(ReadFromPackage({{"fx\\snow.jpg", jpeg}, {"fx\\flame.tga", tga}}));
    for (const char* const path : {"System\\fx\\snow.jpg", "System\\fx\\flame.tga"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(g_resourceManager->LoadTexture(path, 0), nullptr) << path;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("the picture \"") + path + "\" declares 16384 x 16384 pixels"),
                  std::string::npos)
            << said;
    }
    // The refusal comes before the device is involved, so not even a short-lived texture is made.
    EXPECT_TRUE(device.created.empty());
}

TEST_F(ResourceManagerTest, A32BitPictureGetsTheAlphaFlag)
{
    FakeRenderDevice device;
    folder.Write("a.tga", Text(Tga32(3, 2)));
    folder.Write("b.jpg", Text(EncodeJpeg(GradientBitmap(4, 4))));
    Texture* const alpha = g_resourceManager->LoadTexture(DiskPath("a.tga").c_str(), 0);
    Texture* const plain = g_resourceManager->LoadTexture(DiskPath("b.jpg").c_str(), TextureFlags::MipChain);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(device.created.size(), 2u);
    // No flags were passed for the TGA, so Alpha was added on account of its 32 bits, while the
    // JPEG arrives with just the MipChain it was given.
    EXPECT_EQ(device.created[0]->flags, TextureFlags::Alpha);
    EXPECT_EQ(device.created[0]->width, 3);
    EXPECT_EQ(device.created[0]->uploads, 1);
    EXPECT_EQ(device.created[1]->flags, TextureFlags::MipChain);
    // The caller owns a reference to a loaded texture and gives it back here, while the device
    // that made it still exists.
    alpha->Release();
    plain->Release();
}

TEST_F(ResourceManagerTest, ATextureTheDeviceRefusesIsNull)
{
    FakeRenderDevice device;
    device.refuseTextures = true;
    // The picture itself is good, so null can only be the device's refusal handed on to the
    // caller.
    EXPECT_EQ(ResourceManager::CreateTexture(GradientBitmap(4, 4), 0), nullptr);
}

TEST_F(ResourceManagerTest, AScreenshotIsABmpOfTheBackBuffer)
{
    FakeRenderDevice device;
    const std::string path = DiskPath("shot0000.bmp");
    ASSERT_TRUE(ResourceManager::SaveScreenshot(path.c_str(), 30, 20));
    const std::string file = folder.Read("shot0000.bmp");
    // 54 bytes of headers and 20 rows of 92: 30 pixels of 3 bytes make 90, which BMP pads to a
    // multiple of 4.
    ASSERT_EQ(file.size(), 54u + 92u * 20u);
    Bitmap decoded;
    ASSERT_TRUE(BmpCodec().Decode(BufferOf(Bytes(file.begin(), file.end())), decoded));
    EXPECT_EQ(decoded.Width(), 30);
    // The three bytes expected at x 7, y 3 are 7, 3 and 10. They differ from one another, so
    // exchanged channels would show.
    EXPECT_EQ(PixelAt(decoded, 7, 3)[0], 7);
    EXPECT_EQ(PixelAt(decoded, 7, 3)[1], 3);
    EXPECT_EQ(PixelAt(decoded, 7, 3)[2], 10);
}

TEST_F(ResourceManagerTest, NoScreenshotIsWrittenWithoutPixels)
{
    FakeRenderDevice device;
    device.backBufferReadable = false;
    EXPECT_FALSE(ResourceManager::SaveScreenshot(DiskPath("shot0001.bmp").c_str(), 30, 20));
    // A failed read of the back buffer must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shot0001.bmp"));
}

}  // namespace
