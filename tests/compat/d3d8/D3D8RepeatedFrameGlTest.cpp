#include "tests/compat/d3d8/D3D8RecordingFixture.h"

#include "compat/d3d8/D3D8Device.h"
#include "compat/win32/Win32WindowSdl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace d3d8_test;

class D3D8RepeatedFrame : public D3D8RecordingTest, public ::testing::WithParamInterface<FramePath> {
protected:
    FramePath Path() const override { return GetParam(); }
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

// What changes the picture, done in one frame of a run of the same frames: that frame is drawn,
// and so is the next where its calls or its starting state differ from the changed frame's. A
// state of each kind the record holds is changed at the end of a frame with a lit draw and left
// set, and the frames after it make the same calls: only their starting state tells them from the
// changed frame.
TEST_P(D3D8RepeatedFrame, AnyChangeDrawsTheFrame)
{
    struct ChangeCase {
        std::string name;
        // The frames of the run before the change.
        std::function<void()> drawSettledFrame;
        std::function<void()> drawChangedFrame;
        // The frames after draw the changed frame again, not the settled one.
        bool changeRepeats;
        int drawn;
        std::optional<StateKind> kind;
    };
    const std::function<void()> scene = [this] { DrawScene(); };
    std::vector<ChangeCase> cases = {
        {"vertex colour", scene, [this] { DrawScene(0xFFFF8000); }, false, 2, std::nullopt},
        {"texel upload", scene,
            [this] {
                FillTexture(texture, 0xFF0000FF);
                DrawScene();
            },
            false, 2, std::nullopt},
        {"state left set", scene,
            [this] {
                DrawScene();
                device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
            },
            false, 2, std::nullopt},
        {"read back", scene,
            [this] {
                DrawScene();
                ReadFrame();
            },
            false, 2, std::nullopt},
        {"new texture", scene,
            [this] {
                IDirect3DTexture8* other = nullptr;
                ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &other), D3D_OK);
                other->Release();
                DrawScene();
            },
            false, 2, std::nullopt},
        {"window exposed", scene,
            [this] {
                SendWindowEvent(SDL_WINDOWEVENT_EXPOSED);
                DrawScene();
            },
            false, 1, std::nullopt},
    };
    for (const StateKind kind : kStateKinds) {
        const std::function<void()> withShape = [this, kind] {
            DrawScene();
            DrawBackdrop(kind);
            DrawShape(kind, false);
        };
        cases.push_back({NameOf(kind) + " left set", withShape,
            [this, kind, withShape] {
                withShape();
                SetSecondState(kind);
            },
            true, 2, kind});
    }
    for (const ChangeCase& testCase : cases) {
        SetFirstStates(testCase.kind);
        device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
        FillTexture(texture, 0xFF00FF00);
        for (int i = 0; i < 2; ++i) {
            testCase.drawSettledFrame();
            Present();
        }
        TakeCounts();
        testCase.drawChangedFrame();
        Present();
        for (int i = 0; i < 3; ++i) {
            (testCase.changeRepeats ? testCase.drawChangedFrame : testCase.drawSettledFrame)();
            Present();
        }
        const Counts counts = TakeCounts();
        EXPECT_EQ(counts.drawn, testCase.drawn) << testCase.name;
        EXPECT_EQ(counts.repeated, 4 - testCase.drawn) << testCase.name;
    }
}

// A drawable that changes size under a run of equal frames has the next frame drawn, letterboxed
// through the off-screen frame, and the run repeats again from there; back at the frame's size the
// frame is drawn again, into the window where the path allows.
TEST_P(D3D8RepeatedFrame, ADrawableThatChangesSizeDrawsTheFrame)
{
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window.Handle());
    Settle();
    SDL_SetWindowSize(sdlWindow, 1000, 700);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
    if (width != 1000 || height != 700) {
        SDL_SetWindowSize(sdlWindow, kWidth, kHeight);
        GTEST_SKIP() << "the window cannot be resized here";
    }
    DrawScene();
    Present();
    EXPECT_EQ(TakeCounts().drawn, 1);
    for (int i = 0; i < 3; ++i) {
        DrawScene();
        Present();
    }
    EXPECT_GE(TakeCounts().repeated, 2);
    EXPECT_FALSE(D3D8Record().framesInWindow);
    DrawScene();
    const Picture picture = ReadFrame();
    EXPECT_TRUE(Near(picture.At(400, 5), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(350, 350), {0, 255, 0}, 0));
    Present();
    TakeCounts();

    SDL_SetWindowSize(sdlWindow, kWidth, kHeight);
    DrawScene();
    Present();
    EXPECT_EQ(TakeCounts().drawn, 1);
    Settle();
    EXPECT_EQ(D3D8Record().framesInWindow, GetParam() == FramePath::Window);
    // A pixel's change is a change.
    SDL_SetWindowSize(sdlWindow, kWidth, kHeight + 1);
    DrawScene();
    Present();
    EXPECT_EQ(TakeCounts().drawn, 1);
    SDL_SetWindowSize(sdlWindow, kWidth, kHeight);
}

// Nothing swapped while the window is off the screen is seen: a request for its picture made while
// it is hidden waits for a frame presented once it is back, even when its return brings no request
// of its own, and frames drawn meanwhile do not answer it.
TEST_P(D3D8RepeatedFrame, ARequestWhileHiddenIsAnsweredOnceTheWindowIsBack)
{
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window.Handle());
    Settle();
    SDL_HideWindow(sdlWindow);
    // A bare X server reports the size change of an unmapped full-screen window with its hiding.
    SendWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    SendWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    DrawScene(0xFFFF8000);
    Present();
    for (int i = 0; i < 3; ++i) {
        DrawScene();
        Present();
    }
    const Counts hidden = TakeCounts();
    EXPECT_EQ(hidden.drawn, 2);
    EXPECT_EQ(hidden.repeated, 2);
    SDL_ShowWindow(sdlWindow);
    for (int i = 0; i < 3; ++i) {
        DrawScene();
        Present();
    }
    const Counts back = TakeCounts();
    EXPECT_EQ(back.drawn, 1);
    EXPECT_EQ(back.repeated, 2);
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
    DrawTextured(blue, 300, 300, 400, 400, 0.0f);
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
