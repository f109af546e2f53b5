#include "tests/compat/d3d8/D3D8RecordingFixture.h"

#include "compat/d3d8/D3D8Device.h"
#include "compat/d3d8/D3DX8.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace d3d8_test;

using KindOnPath = std::tuple<FramePath, StateKind>;

class D3D8RecordedState : public D3D8RecordingTest, public ::testing::WithParamInterface<KindOnPath> {
protected:
    FramePath Path() const override { return std::get<0>(GetParam()); }
    StateKind Kind() const { return std::get<1>(GetParam()); }
};

// In a recorded frame (never the device's first), a shape drawn before a state changes shows the
// state it was drawn with, the one after it the new state: the record's start holds the state
// the frame began with, and the replay puts it back before the first call.
TEST_P(D3D8RecordedState, EachDrawShowsTheStateOfItsTime)
{
    SetFirstStates(Kind());
    Settle();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    DrawBackdrop(Kind());
    DrawShape(Kind(), false);
    SetSecondState(Kind());
    DrawShape(Kind(), true);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_recorded_" + NameOf(Kind()) + "_" + NameOf(Path()) + ".bmp", picture);
    const ShapeColors expected = Expected(Kind());
    EXPECT_TRUE(Near(picture.At(kProbeA, kProbeY), expected.a, 2)) << "drawn before the change";
    EXPECT_TRUE(Near(picture.At(kProbeB, kProbeY), expected.b, 2)) << "drawn after the change";
}

INSTANTIATE_TEST_SUITE_P(Kinds, D3D8RecordedState,
    ::testing::Combine(::testing::Values(FramePath::Window, FramePath::Offscreen), ::testing::ValuesIn(kStateKinds)),
    [](const ::testing::TestParamInfo<KindOnPath>& info) {
        return NameOf(std::get<1>(info.param)) + NameOf(std::get<0>(info.param));
    });

class D3D8FrameRecord : public D3D8RecordingTest, public ::testing::WithParamInterface<FramePath> {
protected:
    FramePath Path() const override { return GetParam(); }

    void SetUp() override
    {
        D3D8RecordingTest::SetUp();
        D3D8Record().largestRecordBytes = 0;
    }

    // A frame of the scene and one draw of this many bytes of vertices, all on one point.
    void DrawSceneWithVertexBytes(const std::size_t bytes)
    {
        DrawScene();
        const std::vector<ColorVertex> vertices(bytes / sizeof(ColorVertex) / 3 * 3, ColorVertex {10, 10, 0.5f, 0});
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                      sizeof(ColorVertex)),
            D3D_OK);
    }

    // Blue across the frame and the blend's factors, then this many state calls that change
    // nothing.
    void DrawBlendFrameUpToTheBlend(const DWORD fillers)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        device->SetTexture(0, nullptr);
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
        FillRect(0, 50, kWidth, 250, 0xFF0000FF);
        ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
        for (DWORD i = 0; i < fillers; ++i) {
            ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
        }
    }

    // The blend enabled once, and a red square that it adds to the blue.
    void DrawBlendFrame(const DWORD fillers)
    {
        DrawBlendFrameUpToTheBlend(fillers);
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
        FillRect(100, 100, 200, 200, 0xFFFF0000);
    }

    // The bytes a blend frame of this many fillers has recorded when its blend comes.
    std::size_t RecordBytesAtTheBlend(const DWORD fillers)
    {
        D3D8Record().largestRecordBytes = 0;
        DrawBlendFrameUpToTheBlend(fillers);
        Present();
        return D3D8Record().largestRecordBytes;
    }
};

// A Reset drops what the frame recorded before it (drawn first) and the states it puts back hold
// for what follows: a blend that hides every later draw, recorded before the Reset, is gone.
TEST_P(D3D8FrameRecord, AResetWithARecordPendingKeepsItsOwnStates)
{
    Settle();
    FillRect(0, 0, kWidth, 10, 0xFFFF0000);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    FillRect(0, 20, kWidth, 30, 0xFFFF0000);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    DWORD blending = TRUE;
    ASSERT_EQ(device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending), D3D_OK);
    EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
    PrepareTwoD();
    // The Reset remade the frame, whose contents are undefined until drawn: every pixel read
    // below is drawn after it, in colours a fresh buffer does not hold by chance.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0), D3D_OK);
    FillRect(0, 20, kWidth, 30, 0xFFFF0000);
    DrawTextured(texture, 300, 300, 400, 400, 0.0f);
    const Picture picture = ReadFrame();
    SaveArtifact("compat_reset_pending_" + NameOf(Path()) + ".bmp", picture);
    EXPECT_TRUE(Near(picture.At(400, 5), {64, 64, 64}, 0));
    EXPECT_TRUE(Near(picture.At(400, 25), {255, 0, 0}, 0)) << "the draw the old blend hid";
    EXPECT_TRUE(Near(picture.At(350, 350), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(200, 200), {64, 64, 64}, 0));
    Present();
    // The frame after the Reset is drawn whole; the one after it may repeat it.
    for (int i = 0; i < 2; ++i) {
        DrawScene();
        Present();
    }
    const Counts counts = TakeCounts();
    EXPECT_EQ(counts.drawn, 2);
    EXPECT_EQ(counts.repeated, 1);
}

// Drawing moves into a texture in the middle of a frame: what was recorded goes into the frame
// first, the texture receives only its own pass, and such a frame is never shown again undrawn.
TEST_P(D3D8FrameRecord, RenderToATextureInMidFrame)
{
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    ID3DXRenderToSurface* renderToSurface = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 64, 64, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, &renderToSurface),
        D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    Settle();
    for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        FillRect(0, 0, kWidth, 10, 0xFFFF0000);
        ASSERT_EQ(renderToSurface->BeginScene(level, nullptr), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        ASSERT_EQ(renderToSurface->EndScene(), D3D_OK);
        DrawTextured(target, 300, 300, 400, 400, 0.0f);
        if (frameIndex == 2) {
            const Picture picture = ReadFrame();
            SaveArtifact("compat_render_to_texture_mid_frame_" + NameOf(Path()) + ".bmp", picture);
            EXPECT_TRUE(Near(picture.At(400, 5), {255, 0, 0}, 0));
            EXPECT_TRUE(Near(picture.At(350, 350), {0, 0, 255}, 0));
            EXPECT_TRUE(Near(picture.At(200, 200), {0, 0, 0}, 0));
        }
        Present();
    }
    const Counts counts = TakeCounts();
    EXPECT_EQ(counts.drawn, 3);
    level->Release();
    renderToSurface->Release();
    target->Release();
}

// State calls count against the record's bound like draws: a frame of many of them is drawn as
// its calls come once its record would pass the bound, and each call still takes effect.
TEST_P(D3D8FrameRecord, EveryRecordedCallCountsAgainstTheBound)
{
    constexpr std::size_t kBound = 64 * 1024;
    D3D8Overrides().largestRecord = kBound;
    Settle();
    DrawScene();
    const DWORD calls = 4 * kBound / (sizeof(D3DRENDERSTATETYPE) + sizeof(DWORD));
    for (DWORD i = 0; i < calls; ++i) {
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 2 == 0 ? TRUE : FALSE), D3D_OK);
    }
    FillRect(100, 100, 200, 200, 0xFF0000FF);
    const Picture picture = ReadFrame();
    EXPECT_TRUE(Near(picture.At(400, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(150, 150), {0, 0, 255}, 0));
    Present();
    EXPECT_GT(D3D8Record().largestRecordBytes, kBound / 2);
    EXPECT_LE(D3D8Record().largestRecordBytes, kBound);
    // Frames within the bound are recorded whole again and repeat.
    Settle();
    for (int i = 0; i < 2; ++i) {
        DrawScene();
        Present();
    }
    EXPECT_EQ(TakeCounts().repeated, 2);
}

TEST_P(D3D8FrameRecord, ADrawThatWouldPassTheBoundIsDrawnAsItComes)
{
    constexpr std::size_t kBound = 64 * 1024;
    D3D8Overrides().largestRecord = kBound;
    Settle();
    DrawSceneWithVertexBytes(2 * kBound);
    FillRect(100, 100, 200, 200, 0xFF0000FF);
    const Picture picture = ReadFrame();
    EXPECT_TRUE(Near(picture.At(400, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(150, 150), {0, 0, 255}, 0));
    Present();
    EXPECT_LE(D3D8Record().largestRecordBytes, kBound);
}

// A state call that would take the record past its bound draws the record first and then takes
// effect. The record is filled with calls that change nothing, so that the crossing falls on a blend
// enabled once, whatever the number of fillers; at one filler more of room the blend is the last
// call that fits and the draw after it crosses.
TEST_P(D3D8FrameRecord, AStateCallAtTheBoundTakesEffect)
{
    Settle();
    const std::size_t before = RecordBytesAtTheBlend(0);
    const std::size_t filler = RecordBytesAtTheBlend(1) - before;
    ASSERT_GT(filler, 0u);
    struct Case {
        DWORD fillers;
        std::size_t room;  // beyond the record the blend finds
    };
    const Case cases[] = {{0, 0}, {1, 0}, {7, filler - 1}, {500, 0}, {500, filler - 1}, {3, filler},
        {500, filler}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fillers) + " fillers, " + std::to_string(c.room) + " bytes of room");
        const std::size_t reached = before + c.fillers * filler;
        D3D8Overrides().largestRecord = reached + c.room;
        D3D8Record().largestRecordBytes = 0;
        DrawBlendFrame(c.fillers);
        DWORD blending = FALSE;
        ASSERT_EQ(device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending), D3D_OK);
        EXPECT_EQ(blending, static_cast<DWORD>(TRUE));
        const Picture picture = ReadFrame();
        EXPECT_TRUE(Near(picture.At(150, 150), {255, 0, 255}, 0)) << "the red square blended over blue";
        EXPECT_TRUE(Near(picture.At(400, 150), {0, 0, 255}, 0));
        EXPECT_EQ(D3D8Record().largestRecordBytes, c.room >= filler ? reached + filler : reached)
            << "where the record was drawn";
        Present();
    }
}

// A record's buffer grown for one large frame goes back once the frames since need far less; a
// buffer the frames still need is kept.
TEST_P(D3D8FrameRecord, ARecordFarLargerThanTheFramesNeedGivesItsMemoryBack)
{
    constexpr std::size_t kLargeFrame = 8 * D3D8Device::kKeptRecordBytes;
    Settle();
    DrawSceneWithVertexBytes(kLargeFrame);
    Present();
    ASSERT_GE(D3D8Record().recordCapacity, kLargeFrame);
    for (int i = 0; i < 2 * D3D8Device::kRecordNeedSpan; ++i) {
        DrawScene();
        Present();
    }
    EXPECT_LE(D3D8Record().recordCapacity, 2 * D3D8Device::kKeptRecordBytes);
}

TEST_P(D3D8FrameRecord, ARecordTheFramesStillNeedKeepsItsMemory)
{
    constexpr std::size_t kLargeFrame = 8 * D3D8Device::kKeptRecordBytes;
    Settle();
    std::size_t capacity = 0;
    for (int i = 0; i < 3 * D3D8Device::kRecordNeedSpan; ++i) {
        if (i % (D3D8Device::kRecordNeedSpan / 2) == 0) {
            DrawSceneWithVertexBytes(kLargeFrame);
        } else {
            DrawScene();
        }
        Present();
        if (i == D3D8Device::kRecordNeedSpan) {
            capacity = D3D8Record().recordCapacity;
        }
    }
    EXPECT_GE(capacity, kLargeFrame);
    EXPECT_EQ(D3D8Record().recordCapacity, capacity);
}

// Memory is given back only past four times what the span's frames need: after one large frame,
// frames needing somewhat less than a third of it keep both records' memory.
TEST_P(D3D8FrameRecord, ARecordWithinFourTimesTheNeedKeepsItsMemory)
{
    constexpr std::size_t kLargeFrame = 4 * D3D8Device::kKeptRecordBytes;
    Settle();
    DrawSceneWithVertexBytes(kLargeFrame);
    Present();
    std::size_t capacity = 0;
    // A whole span of them follows the one that held the large frame.
    for (int i = 0; i < 2 * D3D8Device::kRecordNeedSpan; ++i) {
        DrawSceneWithVertexBytes(kLargeFrame * 3 / 10);
        Present();
        if (i == 1) {
            capacity = D3D8Record().recordCapacity;
        }
    }
    EXPECT_GE(capacity, kLargeFrame + kLargeFrame * 3 / 10);
    EXPECT_EQ(D3D8Record().recordCapacity, capacity);
}

// Only stage 0 exists: a state of another stage is refused, and a refused call leaves the record
// as it was, so the frame repeats.
TEST_P(D3D8FrameRecord, AStageStateOfAnotherStageIsRefusedAndNotRecorded)
{
    Settle();
    DrawScene();
    EXPECT_EQ(device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP), D3DERR_INVALIDCALL);
    Present();
    EXPECT_EQ(TakeCounts().repeated, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, D3D8FrameRecord, ::testing::Values(FramePath::Window, FramePath::Offscreen),
    [](const ::testing::TestParamInfo<FramePath>& info) { return NameOf(info.param); });

} // namespace
