#include "tests/RenderDX8/RenderGlFixture.h"

namespace {

using namespace render_test;

using RenderCapture = RenderGlTest;

struct TexturedVertex {
    f32 x, y, z;
    f32 u, v;
};

// The pass of the capture effects: a corner viewport cleared and drawn into, copied top row first
// into a single-level render target, then drawn with the trilinear filter from vertices without a
// colour, which leave the texels untinted.
TEST_F(RenderCapture, ACornerCaptureIsSampledTrilinearAndUntinted)
{
    device->Clear(0, 0, 1);
    const f32 corner[4] = {0, 0, 512, 512};
    device->SetViewport(corner);
    device->Clear(1, 0, 0);
    Matrix4 projection;
    MatrixOrthoOffCenter(projection, 0, 0, 512, 512, -1, 1);
    device->SetTransform(TransformKind::Projection, &projection);
    FillRect(0, 0, 512, 128, PackArgb(0, 255, 0, 255));
    Texture* capture = nullptr;
    ASSERT_GE(device->CreateTexture(&capture, 512, 512, TextureFlags::RenderTarget), 0);
    device->CopyBackBuffer(0, 0, 512, 512, capture);
    const Picture cornered = ReadFrame("capture_corner.bmp");
    EXPECT_TRUE(Near(cornered.At(600, 300), {0, 0, 255}, 0)) << "the clear stays inside the viewport";
    EXPECT_TRUE(Near(cornered.At(500, 500), {255, 0, 0}, 0));

    StartUpStates();
    device->Clear(0, 0, 0);
    device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    device->SetTexture(capture);
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::TexCoord1);
    const TexturedVertex quad[4] = {{0, 0, 0.5f, 0, 0}, {800, 0, 0.5f, 1, 0}, {0, 600, 0.5f, 0, 1},
                                    {800, 600, 0.5f, 1, 1}};
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad, 4);
    device->SetTexture(nullptr);
    const Picture picture = ReadFrame("capture_stretched.bmp");
    EXPECT_TRUE(Near(picture.At(400, 50), {0, 255, 0}, 2)) << "the top rows of the capture are on top";
    EXPECT_TRUE(Near(picture.At(400, 400), {255, 0, 0}, 2));
    EXPECT_TRUE(Near(picture.At(10, 590), {255, 0, 0}, 2));
    capture->Release();
}

}  // namespace
