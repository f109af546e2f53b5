/*
 * Drives a real device through the fixture and checks both the result codes of its calls and the
 * pixels they leave behind. The drawing tests clear the frame, draw, fetch the picture with
 * ReadFrame and compare single pixels on either side of an edge. The other tests pin down which
 * calls are refused, what a refused call leaves unchanged, and what Reset and the
 * render-to-surface helper restore. Interfaces obtained in a test are released in that test,
 * because a live default-pool texture makes Reset fail.
 */
#include "compat/d3d8/D3DX8.h"
#include "tests/compat/d3d8/D3D8GlFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace d3d8_test;

using D3D8Device = D3D8GlTest;

TEST_F(D3D8Device, TheFrameIsReadTopRowFirst)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // Rectangles exclude their right and bottom edges: this one fills rows 0 to 9, so row 9 is red
    // and row 10 still black. Red at the top and a green block only at the lower left make a
    // flipped picture show up at once.
    FillRect(0, 0, kWidth, 10, 0xFFFF0000);
    FillRect(0, kHeight - 10, 200, kHeight, 0xFF00FF00);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_orientation.bmp", picture);
    EXPECT_TRUE(Near(picture.At(400, 0), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(400, 9), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(400, 10), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(100, kHeight - 1), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(300, kHeight - 1), {0, 0, 0}, 0));
}

TEST_F(D3D8Device, ClearFillsOnlyTheViewport)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Covers columns 100 to 299 and rows 50 to 149, since 100 + 200 - 1 = 299 and 50 + 100 - 1 =
    // 149. The probes sit on these corners and one pixel outside them.
    const D3DVIEWPORT8 viewport {100, 50, 200, 100, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    // A count of 0 with no rectangles means the whole viewport, not the whole target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040FF, 1.0f, 0);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_clear_viewport.bmp", picture);
    EXPECT_TRUE(Near(picture.At(100, 50), {0x20, 0x40, 0xFF}, 0));
    EXPECT_TRUE(Near(picture.At(299, 149), {0x20, 0x40, 0xFF}, 0));
    EXPECT_TRUE(Near(picture.At(99, 50), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(300, 149), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(100, 150), {0, 0, 0}, 0));
}

TEST_F(D3D8Device, CallsOutsideTheRulesAreRefused)
{
    // 700 + 200 = 900 reaches past the right edge of the frame. The refused call must leave the
    // full-size viewport in place, which the GetViewport below confirms.
    const D3DVIEWPORT8 beyond {700, 0, 200, 100, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&beyond), D3DERR_INVALIDCALL);
    D3DVIEWPORT8 kept {};
    device->GetViewport(&kept);
    EXPECT_EQ(kept.Width, static_cast<DWORD>(kWidth));

    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // Scenes do not nest: a second BeginScene is refused without ending the open one, so the first
    // EndScene still succeeds and only the second fails.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);

    const ColorVertex vertices[3] = {};
    // A strip of n triangles needs n + 2 vertices. With n = 0xFFFFFFFF that sum wraps to 1 in 32
    // bits, so a size check done on the wrapped number would let the call through.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0xFFFFFFFFu, vertices, sizeof(ColorVertex)),
        D3DERR_INVALIDCALL);
    // Drawing zero primitives is valid and does nothing, unlike a count that is out of range.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertices, sizeof(ColorVertex)), D3D_OK);
    // The draw declares 3 vertices starting at 0, so the valid indices are 0 to 2 and the 3 points
    // past the array.
    const unsigned short outside[3] = {0, 1, 3};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(
                  D3DPT_TRIANGLELIST, 0, 3, 1, outside, D3DFMT_INDEX16, vertices, sizeof(ColorVertex)),
        D3DERR_INVALIDCALL);
    const unsigned short inside[3] = {0, 1, 2};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(
                  D3DPT_TRIANGLELIST, 0, 3, 1, inside, D3DFMT_INDEX16, vertices, sizeof(ColorVertex)),
        D3D_OK);
}

TEST_F(D3D8Device, UnsetLightSlotsAndZeroDirectionsAreRefused)
{
    // 7 is neither TRUE nor FALSE, so finding it unchanged proves that the refused call did not
    // write to its output.
    BOOL enabled = 7;
    EXPECT_EQ(device->GetLightEnable(3, &enabled), D3DERR_INVALIDCALL);
    EXPECT_EQ(enabled, 7);

    D3DLIGHT8 zero {};
    // Everything but the type is zero, including the direction, which a directional light cannot
    // do without. The refusal also leaves slot 3 unset for the next step.
    zero.Type = D3DLIGHT_DIRECTIONAL;
    EXPECT_EQ(device->SetLight(3, &zero), D3DERR_INVALIDCALL);

    // Enabling a slot that was never set fills it with the default light: directional, white
    // diffuse with alpha 0, pointing along +z.
    EXPECT_EQ(device->LightEnable(3, TRUE), D3D_OK);
    D3DLIGHT8 light {};
    ASSERT_EQ(device->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
    ASSERT_EQ(device->GetLightEnable(3, &enabled), D3D_OK);
    EXPECT_EQ(enabled, TRUE);

    // A device whose material was not set reports white diffuse and black ambient.
    D3DMATERIAL8 material {};
    ASSERT_EQ(device->GetMaterial(&material), D3D_OK);
    EXPECT_EQ(material.Diffuse.g, 1.0f);
    EXPECT_EQ(material.Ambient.r, 0.0f);
}

TEST_F(D3D8Device, ClearNeedsTheBufferItClears)
{
    D3DPRESENT_PARAMETERS withoutDepth = DefaultParameters();
    // With no automatic depth-stencil surface there is nothing for a depth or stencil clear to act
    // on, while the colour target can still be cleared.
    withoutDepth.EnableAutoDepthStencil = FALSE;
    ASSERT_EQ(device->Reset(&withoutDepth), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

TEST_F(D3D8Device, ResetIsRefusedWhileDefaultPoolTexturesLive)
{
    IDirect3DTexture8* target = nullptr;
    // Default-pool resources have to be released before a Reset. The same pool also makes this
    // render target unlockable, which the LockRect below checks.
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    D3DPRESENT_PARAMETERS again = DefaultParameters();
    EXPECT_EQ(device->Reset(&again), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked {};
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    target->Release();
    // The same parameters are accepted once the texture is gone, so the earlier refusal came from
    // the texture and did not leave the device unusable.
    EXPECT_EQ(device->Reset(&again), D3D_OK);
}

TEST_F(D3D8Device, ResetReturnsTheStatesToTheirInitialValues)
{
    device->SetRenderState(D3DRS_AMBIENT, 0x12345678);
    device->LightEnable(0, TRUE);
    D3DPRESENT_PARAMETERS again = DefaultParameters();
    ASSERT_EQ(device->Reset(&again), D3D_OK);
    // Starts at a nonzero value so that a call returning D3D_OK without writing would fail the
    // comparison with 0.
    DWORD ambient = 1;
    ASSERT_EQ(device->GetRenderState(D3DRS_AMBIENT, &ambient), D3D_OK);
    EXPECT_EQ(ambient, 0u);
    BOOL enabled = FALSE;
    // Reset does more than switch the light off: the slot is unset again, so asking about it is an
    // error, not a FALSE.
    EXPECT_EQ(device->GetLightEnable(0, &enabled), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Device, CopiesRefuseRectanglesOutsideEitherSurface)
{
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image), D3D_OK);
    const POINT origin {0, 0};
    // It is 64 wide, so it would fit the image, but it starts one column left of the back buffer.
    const RECT offScreen {-1, 0, 63, 64};
    EXPECT_EQ(device->CopyRects(backBuffer, &offScreen, 1, image, &origin), D3DERR_INVALIDCALL);
    // Lies inside the back buffer but is 65 columns wide, one more than the image can take.
    const RECT tooLarge {0, 0, 65, 64};
    EXPECT_EQ(device->CopyRects(backBuffer, &tooLarge, 1, image, &origin), D3DERR_INVALIDCALL);
    // The 64-wide rectangle moved one column right ends at 65, past the image, although its size
    // alone fits.
    const POINT shifted {1, 0};
    const RECT fits {0, 0, 64, 64};
    EXPECT_EQ(device->CopyRects(backBuffer, &fits, 1, image, &shifted), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(backBuffer, &fits, 1, image, &origin), D3D_OK);
    // CopyRects does not convert between formats, so the rectangle that was just copied
    // successfully is refused for a surface of another format.
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(device->CreateImageSurface(64, 64, D3DFMT_R5G6B5, &other), D3D_OK);
    EXPECT_EQ(device->CopyRects(backBuffer, &fits, 1, other, &origin), D3DERR_INVALIDCALL);
    other->Release();
    image->Release();
    backBuffer->Release();
}

TEST_F(D3D8Device, ACopyIntoAManagedTextureIsSeenByTheNextLock)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    FillRect(10, 20, 14, 24, 0xFF336699);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // A 4x4 block placed at (2, 3) fills columns 2 to 5 and rows 3 to 6 of the texture. The checks
    // look at its first and last texel and at the texels just left and right of it.
    const RECT rect {10, 20, 14, 24};
    const POINT point {2, 3};
    ASSERT_EQ(device->CopyRects(backBuffer, &rect, 1, level, &point), D3D_OK);
    D3DLOCKED_RECT locked {};
    // The copy has to reach the memory that a lock hands out; if it went to the GL texture alone,
    // this lock would still show the old texels.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* const texels = static_cast<const std::uint8_t*>(locked.pBits);
    const auto texel = [&](const int x, const int y) {
        DWORD value = 0;
        std::memcpy(&value, texels + y * locked.Pitch + x * 4, 4);
        // Drops the top byte, which carries no colour in an X8R8G8B8 texel.
        return value & 0xFFFFFF;
    };
    EXPECT_EQ(texel(2, 3), 0x336699u);
    EXPECT_EQ(texel(5, 6), 0x336699u);
    EXPECT_EQ(texel(1, 3), 0u);
    EXPECT_EQ(texel(6, 6), 0u);
    texture->UnlockRect(0);
    backBuffer->Release();
    level->Release();
    texture->Release();
}

TEST_F(D3D8Device, CullingFollowsTheWindingSeenOnScreen)
{
    // On screen (y down): top-left, bottom-left, bottom-right turns counter-clockwise.
    const ColorVertex counterClockwise[] = {
        {100, 100, 0.5f, 0xFFFF0000}, {100, 200, 0.5f, 0xFFFF0000}, {200, 200, 0.5f, 0xFFFF0000}};
    // The right angle is at the top right, so top-left, top-right, bottom-right turns clockwise on
    // screen.
    const ColorVertex clockwise[] = {
        {300, 100, 0.5f, 0xFF00FF00}, {400, 100, 0.5f, 0xFF00FF00}, {400, 200, 0.5f, 0xFF00FF00}};
    struct Case {
        DWORD cull;
        const char* name;
        bool counterClockwiseShown;
        bool clockwiseShown;
    };
    // The cull mode names the winding that is removed: D3DCULL_CCW hides the red triangle and
    // keeps the green one.
    const Case cases[] = {{D3DCULL_NONE, "none", true, true}, {D3DCULL_CCW, "ccw", false, true},
        {D3DCULL_CW, "cw", true, false}};
    for (const Case& testCase : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, testCase.cull);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterClockwise, sizeof(ColorVertex));
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ColorVertex));
        const Picture picture = ReadFrame();
        SaveArtifact(std::string("compat_cull_") + testCase.name + ".bmp", picture);
        // (120, 180) is below the red triangle's diagonal and (380, 120) above the green one's, so
        // each probe is well inside its own triangle.
        EXPECT_EQ(picture.At(120, 180).r == 255, testCase.counterClockwiseShown) << testCase.name;
        EXPECT_EQ(picture.At(380, 120).g == 255, testCase.clockwiseShown) << testCase.name;
    }
}

TEST_F(D3D8Device, TexturesOfEveryFormatSampleTheirTexels)
{
    struct Case {
        D3DFORMAT format;
        // Bytes in memory order, lowest first, so the 32-bit formats begin with blue. For R5G6B5
        // the pair 0x00, 0xF8 is the word 0xF800: all five red bits set, giving (255, 0, 0).
        std::vector<std::uint8_t> texel;
        Rgb color;
        int tolerance;
    };
    // Blending with the source alpha over white shows the sampled alpha: X formats sample 1.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {0x40, 0x80, 0xC0, 0xFF}, {0xC0, 0x80, 0x40}, 1},
        {D3DFMT_X8R8G8B8, {0x40, 0x80, 0xC0, 0x00}, {0xC0, 0x80, 0x40}, 1},
        {D3DFMT_R8G8B8, {0x40, 0x80, 0xC0}, {0xC0, 0x80, 0x40}, 1},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, {255, 0, 0}, 1},
        {D3DFMT_X1R5G5B5, {0xE0, 0x03}, {0, 255, 0}, 1},
        {D3DFMT_A1R5G5B5, {0x1F, 0x80}, {0, 0, 255}, 1},
        {D3DFMT_A1R5G5B5, {0x1F, 0x00}, {255, 255, 255}, 1},
        {D3DFMT_A4R4G4B4, {0x00, 0xFF}, {255, 0, 0}, 1},
        {D3DFMT_X4R4G4B4, {0x00, 0x0F}, {255, 0, 0}, 1},
    };
    // With this blending the texel 0x801F of A1R5G5B5 has alpha 1 and shows blue, while 0x001F has
    // alpha 0 and leaves the white background.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const Case& testCase : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, testCase.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked {};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const std::size_t bytes = testCase.texel.size();
        // Rows are tightly packed, even for the three-byte format: two R8G8B8 texels give a pitch
        // of 6, not one rounded up to 8.
        EXPECT_EQ(locked.Pitch, static_cast<INT>(2 * bytes));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                // The four texels get the same value, so the result does not depend on filtering
                // or on which texel the probe hits.
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes,
                    testCase.texel.data(), bytes);
            }
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->SetTexture(0, texture);
        const TexturedVertex quad[] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {100, 0, 0.5f, 0xFFFFFFFF, 1, 0},
            {0, 100, 0.5f, 0xFFFFFFFF, 0, 1}, {100, 100, 0.5f, 0xFFFFFFFF, 1, 1}};
        // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline with
        // that layout.
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
        // Unbinding drops the device's reference to the texture, so the Release below gives up the
        // last one. The quad is already drawn and must still appear in the frame read afterwards.
        device->SetTexture(0, nullptr);
        texture->Release();
        const Picture picture = ReadFrame();
        EXPECT_TRUE(Near(picture.At(50, 50), testCase.color, testCase.tolerance)) << "format " << testCase.format;
    }
}

TEST_F(D3D8Device, RenderToSurfaceDrawsIntoTheTextureAndGivesTheFrameBack)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
        D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    ID3DXRenderToSurface* renderToSurface = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 64, 32, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, &renderToSurface),
        D3D_OK);
    // Differs from both the full frame and the 64x32 surface, so a viewport that EndScene failed
    // to restore would be noticed.
    const D3DVIEWPORT8 frameViewport {10, 10, 300, 300, 0.0f, 1.0f};
    device->SetViewport(&frameViewport);

    // Without a viewport argument the helper uses the whole surface, hence the 64x32 found below.
    ASSERT_EQ(renderToSurface->BeginScene(surface, nullptr), D3D_OK);
    D3DVIEWPORT8 inside {};
    device->GetViewport(&inside);
    EXPECT_EQ(inside.Width, 64u);
    EXPECT_EQ(inside.Height, 32u);
    // The helper was created without a depth buffer, so a depth clear is refused while its surface
    // is the target.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(renderToSurface->EndScene(), D3D_OK);

    D3DVIEWPORT8 restored {};
    device->GetViewport(&restored);
    EXPECT_EQ(restored.X, 10u);
    EXPECT_EQ(restored.Width, 300u);
    // The quad's coordinates are meant for the full frame; under the restored 300x300 viewport it
    // would land elsewhere and at another size.
    const D3DVIEWPORT8 whole {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device->SetViewport(&whole);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, texture);
    const TexturedVertex quad[] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {64, 0, 0.5f, 0xFFFFFFFF, 1, 0},
        {0, 32, 0.5f, 0xFFFFFFFF, 0, 1}, {64, 32, 0.5f, 0xFFFFFFFF, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
    device->SetTexture(0, nullptr);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_render_to_surface.bmp", picture);
    // The frame was cleared to black, so blue at (32, 16) can only come from the texture. Column
    // 70 lies beyond the quad's right edge at 64 and shows that the blue clear did not reach the
    // frame itself.
    EXPECT_TRUE(Near(picture.At(32, 16), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(picture.At(70, 16), {0, 0, 0}, 0));

    renderToSurface->Release();
    surface->Release();
    texture->Release();
}

} // namespace
