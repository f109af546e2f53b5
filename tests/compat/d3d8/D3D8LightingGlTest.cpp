/*
 * Checks fixed-function lighting and vertex fog by their effect on pixels. The fixture turns
 * lighting on over a black frame; a test then sets lights or render states, draws quads side by
 * side under different settings, and reads the frame once at the end. Each draw must therefore
 * keep the state it was issued with. Expected colours are worked out from the lighting or fog
 * equation, with a small tolerance for rounding where needed.
 */
#include "tests/compat/d3d8/D3D8GlFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using namespace d3d8_test;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};

// The vertex format fixes the order of the parts: position, normal, then diffuse colour.
struct LitColorVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
};

class D3D8Lighting : public D3D8GlTest {
protected:
    void SetUp() override
    {
        // The base SetUp creates the device and ends by switching lighting off, so it must run
        // before the states below.
        D3D8GlTest::SetUp();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    }

    // A quad facing the viewer (normal toward -z) over pixels [left, right) x [top, bottom).
    void DrawFacingQuad(const float left, const float top, const float right, const float bottom)
    {
        const LitVertex quad[] = {{left, top, 0.5f, 0, 0, -1}, {right, top, 0.5f, 0, 0, -1},
            {left, bottom, 0.5f, 0, 0, -1}, {right, bottom, 0.5f, 0, 0, -1}};
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    }

    void SetLight(const DWORD index, const D3DLIGHT8& light)
    {
        ASSERT_EQ(device->SetLight(index, &light), D3D_OK);
        // A light stays enabled until a test disables it, and enabled lights add up; tests that
        // compare single lights switch the previous one off first.
        ASSERT_EQ(device->LightEnable(index, TRUE), D3D_OK);
    }
};

D3DLIGHT8 Directional(const D3DVECTOR direction, const D3DCOLORVALUE diffuse)
{
    D3DLIGHT8 light {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Direction = direction;
    // Range and attenuation do not affect a directional light; they are here for Point, which
    // builds on this one. With only Attenuation0 set, the factor is 1 / 1 at every distance within
    // the range.
    light.Range = 1.8446744e19f;
    light.Attenuation0 = 1.0f;
    return light;
}

D3DLIGHT8 Point(const D3DVECTOR position, const D3DCOLORVALUE diffuse)
{
    D3DLIGHT8 light = Directional({0, 0, 1}, diffuse);
    // A point light ignores the direction it inherits from Directional.
    light.Type = D3DLIGHT_POINT;
    light.Position = position;
    return light;
}

TEST_F(D3D8Lighting, ADirectionalLightTravelsAlongItsDirection)
{
    // Diffuse light scales with the cosine between the normal and the reversed light direction.
    // Here it is 1, so 0.5 gives 128 and 0.25 gives 64. The light tilted by 60 degrees gives 0.5,
    // or 128, and the one travelling toward the viewer gives -1, which is clamped to black.
    SetLight(0, Directional({0, 0, 1}, {1.0f, 0.5f, 0.25f, 0.0f}));
    DrawFacingQuad(0, 0, 200, 200);
    const float angle = 60.0f * 3.14159265f / 180.0f;
    device->LightEnable(0, FALSE);
    SetLight(1, Directional({0, std::sin(angle), std::cos(angle)}, {1.0f, 1.0f, 1.0f, 0.0f}));
    DrawFacingQuad(200, 0, 400, 200);
    device->LightEnable(1, FALSE);
    SetLight(2, Directional({0, 0, -1}, {1.0f, 1.0f, 1.0f, 0.0f}));
    DrawFacingQuad(400, 0, 600, 200);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_light_directional.bmp", picture);
    EXPECT_TRUE(Near(picture.At(100, 100), {255, 128, 64}, 1));
    EXPECT_TRUE(Near(picture.At(300, 100), {128, 128, 128}, 2));
    EXPECT_TRUE(Near(picture.At(500, 100), {0, 0, 0}, 0));
}

TEST_F(D3D8Lighting, APointLightShinesFromItsWorldPositionWhateverTheView)
{
    D3DMATRIX view {};
    view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 1.0f;
    // Moves the world 100 pixels left. A light position wrongly taken as view space would put the
    // brightest quad at pixel 500 instead of 400.
    view.m[3][0] = -100.0f;
    device->SetTransform(D3DTS_VIEW, &view);
    // World x 500 is drawn at pixel 400. Lighting is per vertex: small quads sample it at points.
    SetLight(0, Point({500, 300, 0.5f - 100.0f}, {1.0f, 1.0f, 1.0f, 0.0f}));
    for (const float x : {400.0f, 500.0f, 600.0f}) {
        DrawFacingQuad(x - 2, 298, x + 2, 302);
    }
    const Picture picture = ReadFrame();
    SaveArtifact("compat_light_point.bmp", picture);
    // The outer quads are 100 to the side of a light 100 in front of them, so the angle is 45
    // degrees: 255 * 0.7071 + 0.5 truncates to 180.
    const int offAxis = static_cast<int>(255.0f * std::sqrt(0.5f) + 0.5f);
    EXPECT_TRUE(Near(picture.At(300, 300), {offAxis, offAxis, offAxis}, 3));
    EXPECT_TRUE(Near(picture.At(400, 300), {255, 255, 255}, 2));
    EXPECT_TRUE(Near(picture.At(500, 300), {offAxis, offAxis, offAxis}, 3));
}

TEST_F(D3D8Lighting, VertexColoursAreTheDiffuseMaterialOfLitVertices)
{
    SetLight(0, Directional({0, 0, 1}, {1.0f, 1.0f, 1.0f, 0.0f}));
    const DWORD red = 0xFFFF0000;
    const LitColorVertex quad[] = {{0, 0, 0.5f, 0, 0, -1, red}, {100, 0, 0.5f, 0, 0, -1, red},
        {0, 100, 0.5f, 0, 0, -1, red}, {100, 100, 0.5f, 0, 0, -1, red}};
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    // Drawn before the quad without colours, so that a red left over from this draw would show in
    // the second one.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitColorVertex));
    // The material's own white diffuse comes back for vertices without colour.
    DrawFacingQuad(100, 0, 200, 100);
    const Picture picture = ReadFrame();
    EXPECT_TRUE(Near(picture.At(50, 50), {255, 0, 0}, 1));
    EXPECT_TRUE(Near(picture.At(150, 50), {255, 255, 255}, 1));
}

TEST_F(D3D8Lighting, WithoutNormalsOnlyAmbientAndEmissiveLight)
{
    SetLight(0, Directional({0, 0, 1}, {1.0f, 1.0f, 1.0f, 0.0f}));
    D3DMATERIAL8 material {};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {0.5f, 0.5f, 0.5f, 1};
    material.Emissive = {0, 0, 0.25f, 0};
    device->SetMaterial(&material);
    // Ambient gives 0.5 * 128 / 255 = 0.251, or 64, in each channel; emissive adds 0.25 to blue,
    // making 128. The enabled light adds nothing, since FillRect's vertices have no normals.
    device->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
    FillRect(0, 0, 100, 100, 0xFFFFFFFF);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_light_ambient.bmp", picture);
    EXPECT_TRUE(Near(picture.At(50, 50), {64, 64, 128}, 2));
}

TEST_F(D3D8Lighting, LinearFogBlendsByEyeDistance)
{
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    // SetRenderState takes a DWORD, so the float's bit pattern is passed; a numeric conversion
    // would turn 1.0 into the integer 1.
    device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(0.0f));
    device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(1.0f));
    const float depths[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        FillRect(static_cast<float>(i * 100), 0, static_cast<float>(i * 100 + 100), 100, 0xFFFF0000, depths[i]);
    }
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    FillRect(500, 0, 600, 100, 0xFFFF0000, 0.75f);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_fog.bmp", picture);
    for (int i = 0; i < 5; ++i) {
        // With start 0 and end 1 the share of the quad's own colour is 1 - depth: depth 0.25 keeps
        // 0.75, giving red 191 and blue 64.
        const float kept = 1.0f - depths[i];
        const int red = static_cast<int>(255.0f * kept + 0.5f);
        EXPECT_TRUE(Near(picture.At(i * 100 + 50, 50), {red, 0, 255 - red}, 3)) << "depth " << depths[i];
    }
    // This quad lies at depth 0.75 but was drawn with fog off, so it must stay pure red.
    EXPECT_TRUE(Near(picture.At(550, 50), {255, 0, 0}, 0));
}

} // namespace
