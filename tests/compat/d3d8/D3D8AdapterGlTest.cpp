/*
 * Checks what the Direct3D 8 object answers about the adapter before a device exists: display
 * modes, formats, multisampling and caps. The fixture makes a new object for each test and
 * releases it afterwards. The overrides behind D3D8Overrides() are shared state that some tests
 * write to halfway through, so they are emptied on both sides of a test to keep one from leaking
 * into the next.
 */
#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/D3D8Testing.h"

#include <gtest/gtest.h>

namespace {

class D3D8Adapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3D8Overrides() = {};
        direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
    }
    void TearDown() override
    {
        direct3d->Release();
        D3D8Overrides() = {};
    }

    IDirect3D8* direct3d = nullptr;
};

TEST_F(D3D8Adapter, AnotherSdkVersionGivesNoObject)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
}

TEST_F(D3D8Adapter, An800x600ModeIsAlwaysOffered)
{
    // The count doubles as the first index past the end, which the last check expects to be
    // refused.
    const UINT count = direct3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    bool found = false;
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode {};
        if (SUCCEEDED(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) {
            found = found || (mode.Width == 800 && mode.Height == 600 && mode.Format == D3DFMT_X8R8G8B8);
        }
    }
    EXPECT_TRUE(found);
    D3DDISPLAYMODE beyond {};
    EXPECT_EQ(direct3d->EnumAdapterModes(D3DADAPTER_DEFAULT, count, &beyond), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Adapter, TheDesktopFormatCanBeOverridden)
{
    D3DDISPLAYMODE mode {};
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // Set after the object was created, so the override has to be looked up on each call and not
    // cached at creation.
    D3D8Overrides().adapterFormat = D3DFMT_R5G6B5;
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
}

TEST_F(D3D8Adapter, FormatChecksFollowTheFormatTable)
{
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        bool accepted;
    };
    // Acceptance depends on usage as well as format: A4R4G4B4 passes as a plain texture but is
    // refused as a render target.
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, false},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, false},
    };
    for (const Case& testCase : cases) {
        const HRESULT result = direct3d->CheckDeviceFormat(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, testCase.usage, testCase.type, testCase.format);
        EXPECT_EQ(SUCCEEDED(result), testCase.accepted) << testCase.format;
    }
}

TEST_F(D3D8Adapter, MultisamplingOffersNoneAndTheCountsOfGl)
{
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                  D3DMULTISAMPLE_NONE),
        D3D_OK);
    // Direct3D 8 has no enumerator with the value 1, hence the cast; its sample counts start at 2.
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                  static_cast<D3DMULTISAMPLE_TYPE>(1)),
        D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                  static_cast<D3DMULTISAMPLE_TYPE>(4)),
        D3D_OK);
}

TEST_F(D3D8Adapter, CapsReportTheGlTextureLimit)
{
    D3DCAPS8 caps {};
    ASSERT_EQ(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The unoverridden limit varies with the GL driver, so only a lower bound is checked; the
    // override below gives an exact 512.
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY, 0u);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    D3D8Overrides().maxTextureSize = 512;
    D3D8Overrides().squareTexturesOnly = true;
    ASSERT_EQ(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 512u);
    EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY, 0u);
}

} // namespace
