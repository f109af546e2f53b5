/*
 * Checks how the renderer creates, resets and reads back a display. The tests steer Direct3D 8
 * through D3D8Overrides and read what it was asked for from D3D8Record; both outlive a single
 * test, so set-up clears what an earlier one left. RenderDisplay stops before SetDisplay, so a
 * test can change the overrides before the device is created. RenderReset prepares textures and a
 * render target, forces a reset, then compares what came back.
 */
#include "RenderDX8/Dx8Texture.h"
#include "graphics/RenderTarget.h"
#include "platform/Exception.h"
#include "tests/RenderDX8/RenderGlFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace render_test;

// A renderer on its own window, before any SetDisplay.
class RenderDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3D8Overrides() = {};
        D3D8Record() = {};
        ASSERT_TRUE(CreateRenderDevice(&device, "RenderDX8"));
        renderer = static_cast<RenderDx8*>(device);
        ASSERT_TRUE(renderer->InitWithHandle(window.Handle()));
    }
    void TearDown() override
    {
        // The renderer goes first, while its window still exists; the window is destroyed with the
        // fixture.
        DestroyRenderDevice(device);
        D3D8Overrides() = {};
    }

    d3d8_test::TestWindow window;
    RenderDevice* device = nullptr;
    RenderDx8* renderer = nullptr;
};

TEST(RenderDisplayLifetime, ARendererWithoutADeviceIsDestroyedCleanly)
{
    D3D8Overrides() = {};
    d3d8_test::TestWindow window;
    RenderDevice* device = nullptr;
    ASSERT_TRUE(CreateRenderDevice(&device, "RenderDX8"));
    EXPECT_STREQ(device->GetLastErrorText(), "Unknown Error");
    ASSERT_TRUE(static_cast<RenderDx8*>(device)->InitWithHandle(window.Handle()));
    // With no depth format accepted, SetDisplay fails in the depth search, and the calls below run
    // on a renderer that has no device. Even the null vertex pointer given to DrawUP must do no
    // harm.
    D3D8Overrides().depthFormats = std::vector<D3DFORMAT> {};
    const DisplayMode mode = WindowedMode(0);
    EXPECT_FALSE(device->SetDisplay(&mode));
    EXPECT_STREQ(device->GetLastErrorText(), "Unable to Locate Z-Buffer");
    device->Clear(1, 0, 0);
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleList), nullptr, 3);
    EXPECT_FALSE(device->CheckDevice());
    DestroyRenderDevice(device);
    D3D8Overrides() = {};
}

TEST_F(RenderDisplay, TheDepthSearchTakesTheFirstAcceptedFormat)
{
    struct Case {
        i32 stencilBits;
        std::vector<D3DFORMAT> accepted;
        D3DFORMAT expected;
    };
    // The second case shows the order of the search: with D16 and D24X8 refused, D32 is taken
    // ahead of D24S8 when no stencil bits are asked for.
    const Case cases[] = {
        {0, {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D24S8}, D3DFMT_D16},
        {0, {D3DFMT_D32, D3DFMT_D24S8}, D3DFMT_D32},
        {8, {D3DFMT_D24S8}, D3DFMT_D24S8},
    };
    for (const Case& testCase : cases) {
        D3D8Overrides().depthFormats = testCase.accepted;
        const DisplayMode mode = WindowedMode(testCase.stencilBits);
        ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
        EXPECT_TRUE(D3D8Record().presentParameters.EnableAutoDepthStencil);
        EXPECT_EQ(D3D8Record().presentParameters.AutoDepthStencilFormat, testCase.expected);
    }
    // Of the three SetDisplay calls the first creates the device and the other two reset it.
    EXPECT_EQ(D3D8Record().createCount, 1);
    EXPECT_EQ(D3D8Record().resetCount, 2);
}

TEST_F(RenderDisplay, TheDesktopFormatGivesTheWindowedScreenBits)
{
    D3D8Overrides().adapterFormat = D3DFMT_R5G6B5;
    const DisplayMode mode = WindowedMode();
    ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
    EXPECT_EQ(renderer->ScreenBits(), 16);
    EXPECT_EQ(D3D8Record().presentParameters.BackBufferFormat, D3DFMT_R5G6B5);
    // In 5-6-5 bits full red is 31, read back as 31 * 8 = 248, and the green step 31 is read back
    // as 31 * 4 = 124.
    device->Clear(1.0f, 0.5f, 0.0f);
    Bitmap shot;
    device->ReadBackBuffer(0, 0, 4, 4, &shot);
    ASSERT_TRUE(shot.HasPixels());
    // Green 127 keeps 31 of 63 steps; widened channels have zero low bits.
    EXPECT_TRUE(Near(PictureOf(shot).At(1, 1), {248, 124, 0}, 0));
}

TEST_F(RenderDisplay, APaletteDesktopCannotBeDrawnOn)
{
    D3D8Overrides().adapterFormat = D3DFMT_P8;
    DisplayMode mode = WindowedMode();
    // Without a depth buffer the depth search cannot be the step that fails, so the error comes
    // from the palette format.
    mode.depthBuffer = 0;
    EXPECT_FALSE(device->SetDisplay(&mode));
    EXPECT_EQ(renderer->ScreenBits(), 0);
    EXPECT_STREQ(device->GetLastErrorText(), "D3DERR_NOTAVAILABLE");
}

TEST_F(RenderDisplay, AScreenThatCannotBeConvertedReadsBackNoPixels)
{
    D3D8Overrides().adapterFormat = D3DFMT_A8R8G8B8;
    const DisplayMode mode = WindowedMode();
    ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
    device->Clear(1, 1, 1);
    // The bitmap starts with pixels, so finding none afterwards proves that ReadBackBuffer dropped
    // them.
    Bitmap shot(8, 8, 24);
    device->ReadBackBuffer(0, 0, 8, 8, &shot);
    EXPECT_FALSE(shot.HasPixels());
}

TEST_F(RenderDisplay, AnEightBitFullScreenModeIsAskedForAsX8R8G8B8)
{
    DisplayMode mode = WindowedMode();
    // Setting a bit depth turns the windowed request into a full-screen one, as the Windowed check
    // below confirms. ScreenBits keeps the 8 that was asked for although the back buffer is
    // X8R8G8B8.
    mode.bitsPerPixel = 8;
    ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
    EXPECT_EQ(D3D8Record().presentParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(D3D8Record().presentParameters.Windowed);
    EXPECT_EQ(renderer->ScreenBits(), 8);
    device->Clear(0, 0, 1);
    EXPECT_GE(device->Present(), 0);
    Bitmap shot;
    device->ReadBackBuffer(0, 0, 800, 600, &shot);
    ASSERT_TRUE(shot.HasPixels());
    // The last pixel of the 800 by 600 screen shows that the whole frame was read.
    EXPECT_TRUE(Near(PictureOf(shot).At(799, 599), {0, 0, 255}, 0));
}

TEST_F(RenderDisplay, FailuresOfTheDeviceGiveTheirTexts)
{
    D3D8Overrides().nextCreateDeviceResult = -0x7777;
    const DisplayMode mode = WindowedMode();
    EXPECT_FALSE(device->SetDisplay(&mode));
    EXPECT_STREQ(device->GetLastErrorText(), "Generic application error.");
    D3D8Overrides().nextCreateDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_FALSE(device->SetDisplay(&mode));
    EXPECT_STREQ(device->GetLastErrorText(), "Not enough video memory.");
    // An override of the creation result serves one attempt only, so this call succeeds on the
    // same renderer after two failures.
    EXPECT_TRUE(device->SetDisplay(&mode));
}

TEST_F(RenderDisplay, UnreadableCapabilitiesThrow)
{
    D3D8Overrides().capsResult = D3DERR_INVALIDDEVICE;
    const DisplayMode mode = WindowedMode();
    IException* thrown = nullptr;
    try {
        device->SetDisplay(&mode);
    } catch (IException* exception) {
        // The exception is thrown as a pointer and is given back with Release, not delete. The
        // assertion stands outside the handler so that a SetDisplay that does not throw fails the
        // test.
        thrown = exception;
    }
    ASSERT_NE(thrown, nullptr);
    thrown->Release();
    EXPECT_STREQ(device->GetLastErrorText(), "D3DERR_INVALIDDEVICE");
}

TEST_F(RenderDisplay, TexturesAreClampedToTheLargestSquareTheDeviceTakes)
{
    D3D8Overrides().maxTextureSize = 512;
    D3D8Overrides().squareTexturesOnly = true;
    const DisplayMode mode = WindowedMode();
    ASSERT_TRUE(device->SetDisplay(&mode));
    Texture* texture = nullptr;
    ASSERT_GE(device->CreateTexture(&texture, 1000, 300, 0), 0);
    // The width 1000 is cut to 512, and the height 300 is raised to 512 to keep the texture
    // square.
    EXPECT_EQ(static_cast<Dx8Texture*>(texture)->Width(), 512);
    EXPECT_EQ(static_cast<Dx8Texture*>(texture)->Height(), 512);
    texture->Release();
}

TEST_F(RenderDisplay, ModesMultisamplingAndTheMask)
{
    DisplayMode request = WindowedMode();
    request.refreshRate = 83;
    ASSERT_TRUE(device->FindDisplayMode(&request, true));
    EXPECT_EQ(request.width, 800);
    EXPECT_EQ(request.height, 600);

    DisplayMode mode = WindowedMode();
    mode.multiSampleType = 3;
    ASSERT_TRUE(device->SetDisplay(&mode));
    EXPECT_EQ(D3D8Record().presentParameters.MultiSampleType, D3DMULTISAMPLE_NONE);
    // Bit n of the mask belongs to sample type n. Bit 3 is set, and the request for type 3 above
    // fell back to no multisampling; bit 0, for no multisampling, is clear.
    EXPECT_NE(device->GetMultiSampleMask() & (1u << 3), 0u);
    EXPECT_EQ(device->GetMultiSampleMask() & 1u, 0u);

    mode.multiSampleType = 4;
    ASSERT_TRUE(device->SetDisplay(&mode));
    EXPECT_EQ(D3D8Record().presentParameters.MultiSampleType, 4u);
    // Reading back must also work while the back buffer is multisampled.
    device->Clear(0, 1, 0);
    Bitmap shot;
    device->ReadBackBuffer(10, 10, 4, 4, &shot);
    ASSERT_TRUE(shot.HasPixels());
    EXPECT_TRUE(Near(PictureOf(shot).At(0, 0), {0, 255, 0}, 0));
}

// The reset protocol: resources, lights, material and ambient around a repeated SetDisplay.
class RenderReset : public RenderGlTest {
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        // Cleared after the base set-up, so the counts in the tests start from here.
        D3D8Record() = {};
        Bitmap pattern(64, 64, 24);
        for (i32 y = 0; y < 64; ++y) {
            for (i32 x = 0; x < 64; ++x) {
                u8* const pixel = pattern.Pixels() + y * pattern.Pitch() + x * 3;
                // The bytes of a 24-bit pixel run blue, green, red. The texel at (10, 20)
                // therefore reads as red 200, green 80, blue 40, and 63 * 4 = 252 still fits a
                // byte.
                pixel[0] = static_cast<u8>(x * 4);
                pixel[1] = static_cast<u8>(y * 4);
                pixel[2] = 200;
            }
        }
        ASSERT_GE(device->CreateTexture(&managed, 64, 64, 0), 0);
        managed->Upload(pattern);
        ASSERT_GE(device->CreateTexture(&drawn, 64, 64, TextureFlags::RenderTarget), 0);
        device->CreateRenderTarget(&target, drawn);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->Begin());
        // Yellow makes it visible if the old contents of the render target survive a reset, since
        // black is expected then.
        device->Clear(1, 1, 0);
        target->End();
    }

    void TearDown() override
    {
        target->Release();
        drawn->Release();
        managed->Release();
        RenderGlTest::TearDown();
    }

    void ExpectTexturesAfterReset(const std::string& artifact)
    {
        StartUpStates();
        device->Clear(0, 0, 0);
        // The quads are as large as the textures, one texel per pixel, which allows the
        // comparisons below a tolerance of 0.
        DrawTexture(managed, 0, 0, 64, 64);
        DrawTexture(drawn, 100, 0, 164, 64);
        const Picture picture = ReadFrame(artifact);
        EXPECT_TRUE(Near(picture.At(10, 20), {200, 80, 40}, 0));
        EXPECT_TRUE(Near(picture.At(63, 63), {200, 252, 252}, 0));
        // The render target's texture comes back cleared, ready to be drawn again.
        EXPECT_TRUE(Near(picture.At(130, 30), {0, 0, 0}, 0));
        // The render target object from before the reset must work again without being created
        // anew.
        ASSERT_TRUE(target->Begin());
        target->End();
    }

    // A light, the material and the ambient colour set straight on the device.
    void SetLighting()
    {
        IDirect3DDevice8* const d3d = renderer->Device();
        D3DLIGHT8 light {};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {0.5f, 0.25f, 1.0f, 0.0f};
        light.Position = {1, 2, 3};
        light.Attenuation0 = 1.0f;
        // Set on the device directly at index 5, so that restoring the lights has to find one that
        // is not at the start of the range.
        ASSERT_EQ(d3d->SetLight(5, &light), D3D_OK);
        ASSERT_EQ(d3d->LightEnable(5, TRUE), D3D_OK);
        const MaterialColors material {
            ColorValue(1, 1, 1, 1), ColorValue(1, 1, 1, 1), ColorValue(0, 0, 0, 0), ColorValue(0, 0, 0, 0), 0.0f};
        device->SetMaterial(&material);
        const ColorValue ambient(0.2f, 0.4f, 0.6f, 0.0f);
        device->SetAmbient(&ambient);
    }

    void ExpectLighting()
    {
        IDirect3DDevice8* const d3d = renderer->Device();
        D3DLIGHT8 light {};
        ASSERT_EQ(d3d->GetLight(5, &light), D3D_OK);
        EXPECT_EQ(light.Type, D3DLIGHT_POINT);
        EXPECT_EQ(light.Diffuse.g, 0.25f);
        EXPECT_EQ(light.Position.z, 3.0f);
        BOOL enabled = FALSE;
        ASSERT_EQ(d3d->GetLightEnable(5, &enabled), D3D_OK);
        EXPECT_TRUE(enabled);
        // Light 4 was not set by SetLighting; restoring its neighbour must not switch it on.
        ASSERT_EQ(d3d->GetLightEnable(4, &enabled), D3D_OK);
        EXPECT_FALSE(enabled);
        D3DMATERIAL8 material {};
        d3d->GetMaterial(&material);
        EXPECT_EQ(material.Ambient.r, 1.0f);
        DWORD ambient = 0;
        d3d->GetRenderState(D3DRS_AMBIENT, &ambient);
        // The ambient parts 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
        EXPECT_EQ(ambient, PackArgb(51, 102, 153, 0));
    }

    Texture* managed = nullptr;
    Texture* drawn = nullptr;
    RenderTarget* target = nullptr;
};

TEST_F(RenderReset, ARepeatedSetDisplayResetsAndEveryResourceComesBack)
{
    SetLighting();
    const DisplayMode mode = WindowedMode();
    ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
    EXPECT_EQ(D3D8Record().resetCount, 1);
    ExpectLighting();
    ExpectTexturesAfterReset("reset_resources.bmp");
}

TEST_F(RenderReset, AFailedResetDoesNotBackTheResourcesUpTwice)
{
    SetLighting();
    D3D8Overrides().nextResetResult = D3DERR_DRIVERINTERNALERROR;
    const DisplayMode mode = WindowedMode();
    // The resources are already backed up when this reset fails. The second SetDisplay must
    // restore them from that backup, which the texel checks at the end confirm.
    EXPECT_FALSE(device->SetDisplay(&mode));
    EXPECT_STREQ(device->GetLastErrorText(), "D3DERR_DRIVERINTERNALERROR");
    ASSERT_TRUE(device->SetDisplay(&mode)) << device->GetLastErrorText();
    ExpectLighting();
    ExpectTexturesAfterReset("reset_after_failure.bmp");
}

TEST_F(RenderReset, CheckDeviceResetsOnlyWhenTheDeviceCanBeReset)
{
    // A lost device cannot be reset yet: CheckDevice reports true but leaves it alone. Only the
    // not-reset state below leads to a reset.
    D3D8Overrides().cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_TRUE(device->CheckDevice());
    EXPECT_EQ(D3D8Record().resetCount, 0);
    D3D8Overrides().cooperativeLevel = D3DERR_DEVICENOTRESET;
    EXPECT_TRUE(device->CheckDevice());
    EXPECT_EQ(D3D8Record().resetCount, 1);
    // No override is changed before this call, so the successful reset itself must have ended the
    // not-reset state; the count stays at 1.
    EXPECT_TRUE(device->CheckDevice());
    EXPECT_EQ(D3D8Record().resetCount, 1);
    ExpectTexturesAfterReset("reset_check_device.bmp");
    D3D8Overrides().cooperativeLevel = D3DERR_DRIVERINTERNALERROR;
    EXPECT_FALSE(device->CheckDevice());
}

TEST_F(RenderReset, AMipChainLongerThanTenLevelsSurvivesAReset)
{
    Texture* large = nullptr;
    ASSERT_GE(device->CreateTexture(&large, 1024, 1024, TextureFlags::MipChain), 0);
    // Halving 1024 down to 1 takes ten steps, which makes 11 levels with the full-size one.
    EXPECT_EQ(static_cast<Dx8Texture*>(large)->DeviceTexture()->GetLevelCount(), 11u);
    Bitmap solid(1024, 1024, 24);
    for (i32 y = 0; y < 1024; ++y) {
        // Rows are found through Pitch, since a bitmap row may be longer than its 3072 bytes of
        // pixels.
        u8* const row = solid.Pixels() + y * solid.Pitch();
        for (i32 x = 0; x < 1024 * 3; x += 3) {
            row[x] = 30;
            row[x + 1] = 60;
            row[x + 2] = 90;
        }
    }
    large->Upload(solid);
    const DisplayMode mode = WindowedMode();
    ASSERT_TRUE(device->SetDisplay(&mode));
    StartUpStates();
    device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    device->Clear(0, 0, 0);
    // Drawn 2 pixels wide, the texture is reduced 512 times and sampled near level 9; the
    // 256-pixel quad is reduced 4 times and uses level 2. As the picture is one solid colour, a
    // level that was not restored would show up as a different colour.
    DrawTexture(large, 0, 0, 2, 2);
    DrawTexture(large, 10, 0, 266, 256);
    const Picture picture = ReadFrame("reset_long_mip_chain.bmp");
    EXPECT_TRUE(Near(picture.At(1, 1), {90, 60, 30}, 1));
    EXPECT_TRUE(Near(picture.At(100, 100), {90, 60, 30}, 1));
    large->Release();
}

} // namespace
