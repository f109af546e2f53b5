#include "tests/compat/d3d8/D3D8GlFixture.h"

#include "compat/d3d8/D3D8Device.h"
#include "compat/win32/Win32WindowSdl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace d3d8_test;

enum class FramePath { Window, Offscreen };

class D3D8RepeatedFrame : public D3D8GlTest, public ::testing::WithParamInterface<FramePath> {
protected:
    void BeforeDevice() override
    {
        D3D8Overrides().offscreenFrame = GetParam() == FramePath::Offscreen;
        D3D8Overrides().everyFrameDrawn = false;
    }

    void SetUp() override
    {
        D3D8GlTest::SetUp();
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        FillTexture(texture, 0xFF00FF00);
    }

    void TearDown() override
    {
        device->SetTexture(0, nullptr);
        if (texture != nullptr) {
            texture->Release();
        }
        D3D8GlTest::TearDown();
    }

    static void FillTexture(IDirect3DTexture8* const target, const DWORD color)
    {
        D3DLOCKED_RECT locked {};
        ASSERT_EQ(target->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
            }
        }
        ASSERT_EQ(target->UnlockRect(0), D3D_OK);
    }

    // A red band, then the texture over the square 300..400.
    void DrawScene(const DWORD bandColor = 0xFFFF0000)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        device->SetTexture(0, nullptr);
        FillRect(0, 0, kWidth, 10, bandColor);
        DrawTextured(texture);
    }

    void DrawTextured(IDirect3DTexture8* const source)
    {
        device->SetTexture(0, source);
        const TexturedVertex quad[] = {{300, 300, 0.5f, 0xFFFFFFFF, 0, 0}, {400, 300, 0.5f, 0xFFFFFFFF, 1, 0},
            {300, 400, 0.5f, 0xFFFFFFFF, 0, 1}, {400, 400, 0.5f, 0xFFFFFFFF, 1, 1}};
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    }

    void Present() { ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }

    // Frames drawn and shown again since the count was last taken.
    struct Counts {
        int drawn;
        int repeated;
    };
    Counts TakeCounts()
    {
        const Counts counts {D3D8Record().framesDrawn - drawnBefore, D3D8Record().framesRepeated - repeatedBefore};
        drawnBefore = D3D8Record().framesDrawn;
        repeatedBefore = D3D8Record().framesRepeated;
        return counts;
    }

    // Two frames of the scene: the first after the device's start is never recorded whole, the
    // second has nothing whole to repeat.
    void Settle()
    {
        for (int i = 0; i < 2; ++i) {
            DrawScene();
            Present();
        }
        TakeCounts();
    }

    enum class Change { VertexColour, TexelUpload, StateLeftSet, ReadBack, NewTexture, WindowExposed };

    void DrawChangedFrame(const Change change)
    {
        switch (change) {
        case Change::VertexColour:
            DrawScene(0xFFFF8000);
            return;
        case Change::TexelUpload:
            FillTexture(texture, 0xFF0000FF);
            DrawScene();
            return;
        case Change::StateLeftSet:
            DrawScene();
            device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
            return;
        case Change::ReadBack:
            DrawScene();
            ReadFrame();
            return;
        case Change::NewTexture: {
            IDirect3DTexture8* other = nullptr;
            ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &other), D3D_OK);
            other->Release();
            DrawScene();
            return;
        }
        case Change::WindowExposed: {
            SDL_Event event {};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
            event.window.windowID = SDL_GetWindowID(Win32GetSdlWindow(window.Handle()));
            Win32TranslateSdlEvent(event);
            DrawScene();
            return;
        }
        }
    }

    IDirect3DTexture8* texture = nullptr;
    int drawnBefore = D3D8Record().framesDrawn;
    int repeatedBefore = D3D8Record().framesRepeated;
};

TEST_P(D3D8RepeatedFrame, AFrameLikeTheLastIsNotDrawnAgain)
{
    Settle();
    for (int i = 0; i < 5; ++i) {
        DrawScene();
        Present();
    }
    const Counts counts = TakeCounts();
    EXPECT_EQ(counts.drawn, 0);
    EXPECT_EQ(counts.repeated, 5);
}

// What changes the picture, done in one frame of a run of the same scene: that frame is drawn, and
// so is the next where its calls or its starting state differ from the changed frame's.
TEST_P(D3D8RepeatedFrame, AnyChangeDrawsTheFrame)
{
    struct ChangeCase {
        Change change;
        const char* name;
        int drawn;
    };
    const ChangeCase cases[] = {
        {Change::VertexColour, "vertex colour", 2},
        {Change::TexelUpload, "texel upload", 2},
        {Change::StateLeftSet, "state left set", 2},
        {Change::ReadBack, "read back", 2},
        {Change::NewTexture, "new texture", 2},
        {Change::WindowExposed, "window exposed", 1},
    };
    for (const ChangeCase& testCase : cases) {
        Settle();
        DrawChangedFrame(testCase.change);
        Present();
        for (int i = 0; i < 3; ++i) {
            DrawScene();
            Present();
        }
        const Counts counts = TakeCounts();
        EXPECT_EQ(counts.drawn, testCase.drawn) << testCase.name;
        EXPECT_EQ(counts.repeated, 4 - testCase.drawn) << testCase.name;
        FillTexture(texture, 0xFF00FF00);
        device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    }
}

TEST_P(D3D8RepeatedFrame, ARunOfRepeatsEndsInADrawnFrame)
{
    Settle();
    for (int i = 0; i < D3D8Device::kLongestRepeat + 1; ++i) {
        DrawScene();
        Present();
    }
    const Counts counts = TakeCounts();
    EXPECT_EQ(counts.drawn, 1);
    EXPECT_EQ(counts.repeated, D3D8Device::kLongestRepeat);
}

TEST_P(D3D8RepeatedFrame, EveryFrameIsDrawnWhenTheHarnessAsks)
{
    D3D8Overrides().everyFrameDrawn = true;
    Settle();
    for (int i = 0; i < 3; ++i) {
        DrawScene();
        Present();
    }
    EXPECT_EQ(TakeCounts().drawn, 3);
}

// Recorded draws are drawn with the state and texels they were given, whatever came after them.
TEST_P(D3D8RepeatedFrame, RecordedDrawsShowWhatTheyWereGiven)
{
    Settle();
    IDirect3DTexture8* blue = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &blue), D3D_OK);
    FillTexture(blue, 0xFF0000FF);
    Present();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    DrawTextured(blue);
    device->SetTexture(0, nullptr);
    FillRect(0, 0, kWidth, 10, 0xFFFF0000);
    // Set after those draws: they stay opaque, the green band after it leaves the frame as it was.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    FillRect(0, 100, kWidth, 110, 0xFF00FF00);
    // Released while its draw waits: the draw still samples it.
    blue->Release();
    const Picture picture = ReadFrame();
    SaveArtifact("compat_recorded_draws_" + std::string(GetParam() == FramePath::Window ? "window" : "offscreen")
            + ".bmp",
        picture);
    EXPECT_TRUE(Near(picture.At(350, 350), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(picture.At(400, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(400, 105), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(200, 200), {0, 0, 0}, 0));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// A frame the off-screen path did not draw again still holds the last picture to read.
TEST_P(D3D8RepeatedFrame, TheOffscreenFrameKeepsTheRepeatedPicture)
{
    if (GetParam() != FramePath::Offscreen) {
        GTEST_SKIP() << "the window's back buffer is undefined after a swap";
    }
    Settle();
    DrawScene();
    Present();
    ASSERT_EQ(TakeCounts().repeated, 1);
    const Picture picture = ReadFrame();
    EXPECT_TRUE(Near(picture.At(400, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(350, 350), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(200, 200), {0, 0, 0}, 0));
}

INSTANTIATE_TEST_SUITE_P(Paths, D3D8RepeatedFrame, ::testing::Values(FramePath::Window, FramePath::Offscreen),
    [](const ::testing::TestParamInfo<FramePath>& info) {
        return info.param == FramePath::Window ? std::string("Window") : std::string("Offscreen");
    });

} // namespace
