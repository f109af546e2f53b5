/*
 * Checks that a frame looks the same whether it is drawn straight into the window or into an
 * off-screen frame first, and that the device picks the right one of the two. D3D8FramePath runs
 * its pixel tests once per path, and D3D8Record().framesInWindow tells which path was taken. The
 * D3D8Frame tests change the window or the back buffer and watch the path switch between frames.
 * The last suite checks the order in which swap intervals are tried. Both parameterised fixtures
 * set their overrides in BeforeDevice, because creating the device already depends on them.
 */
#include "tests/compat/d3d8/D3D8GlFixture.h"

#include "compat/win32/Win32WindowSdl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace d3d8_test;

enum class FramePath { Window, Offscreen };

// GoogleTest's PrintToString finds this operator through the enum's namespace. Its text ends up in
// test names and in an artifact's file name, so it must stay alphanumeric.
std::ostream& operator<<(std::ostream& out, const FramePath path)
{
    return out << (path == FramePath::Window ? "Window" : "Offscreen");
}

class D3D8FramePath : public D3D8GlTest, public ::testing::WithParamInterface<FramePath> {
protected:
    void BeforeDevice() override { D3D8Overrides().offscreenFrame = GetParam() == FramePath::Offscreen; }

    // Red band along the top, green block at the lower left, blue pixel at (700, 500).
    void DrawMarks()
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        FillRect(0, 0, kWidth, 10, 0xFFFF0000);
        FillRect(0, kHeight - 10, 200, kHeight, 0xFF00FF00);
        FillRect(700, 500, 701, 501, 0xFF0000FF);
    }

    // A level of an X8R8G8B8 texture as colours, top row first.
    static std::vector<DWORD> LevelColors(IDirect3DTexture8* const texture, const int width, const int height)
    {
        // Holds the rows without gaps, so the texel at (x, y) is at index y * width + x. The copy
        // goes row by row because the texture's pitch need not equal width * 4.
        std::vector<DWORD> colors(static_cast<std::size_t>(width) * height);
        D3DLOCKED_RECT locked {};
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < height; ++y) {
            std::memcpy(&colors[static_cast<std::size_t>(y) * width],
                static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, static_cast<std::size_t>(width) * 4);
        }
        texture->UnlockRect(0);
        // The top byte is unused in X8R8G8B8 and would spoil comparisons with plain colours.
        for (DWORD& color : colors) {
            color &= 0xFFFFFF;
        }
        return colors;
    }
};

TEST_P(D3D8FramePath, APresentedFrameGoesWhereTheTestAsked)
{
    DrawMarks();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The record must match the requested path; otherwise both instances of the suite could be
    // testing the same one.
    EXPECT_EQ(D3D8Record().framesInWindow, GetParam() == FramePath::Window);
}

TEST_P(D3D8FramePath, ReadBackIntoAnImageIsTopRowFirst)
{
    DrawMarks();
    const Picture picture = ReadFrame();
    SaveArtifact("compat_frame_path_" + ::testing::PrintToString(GetParam()) + ".bmp", picture);
    EXPECT_TRUE(Near(picture.At(400, 0), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(400, 10), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(0, kHeight - 1), {0, 255, 0}, 0));
    // The green block starts at kHeight - 10, so this is the last row above it.
    EXPECT_TRUE(Near(picture.At(0, kHeight - 11), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(700, 500), {0, 0, 255}, 0));
    // The blue mark is a single pixel, so black directly above and below it rules out a shift by
    // even one row.
    EXPECT_TRUE(Near(picture.At(700, 499), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(700, 501), {0, 0, 0}, 0));
}

// A rectangle of the frame read into the middle of a larger surface keeps its rows in order and
// leaves the surface around it untouched.
TEST_P(D3D8FramePath, ReadBackOfARectangleLandsAtItsPoint)
{
    DrawMarks();
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(16, 16, D3DFMT_X8R8G8B8, &image), D3D_OK);
    // Takes 5 columns and 4 rows, which at point (3, 5) fill columns 3 to 7 and rows 5 to 8 of the
    // image. The blue pixel is 2 columns and 2 rows into the rectangle, so it must arrive at (5,
    // 7).
    const RECT rect {698, 498, 703, 502};
    const POINT point {3, 5};
    ASSERT_EQ(device->CopyRects(backBuffer, &rect, 1, image, &point), D3D_OK);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto at = [&](const int x, const int y) {
        DWORD value = 0;
        std::memcpy(&value, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(at(3 + 2, 5 + 2) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(at(3 + 2, 5 + 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(at(3 + 2, 5 + 3) & 0xFFFFFF, 0u);
    // These four texels lie just outside the block. They are compared with all 32 bits, so a write
    // to the unused byte alone would also count as touching them; inside the block that byte is
    // masked off.
    EXPECT_EQ(at(2, 5), 0u);
    EXPECT_EQ(at(8, 5), 0u);
    EXPECT_EQ(at(5, 4), 0u);
    EXPECT_EQ(at(5, 9), 0u);
    image->UnlockRect();
    image->Release();
    backBuffer->Release();
}

TEST_P(D3D8FramePath, CopyIntoATextureIsTopRowFirst)
{
    DrawMarks();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // Rows 8..13 of the frame: two red rows, then black; column 0 of the frame is x = 0.
    const RECT band {0, 8, 4, 14};
    // Frame rows 8 and 9 are red and land in texture rows 1 and 2; rows 10 to 13 are black and
    // land in rows 3 to 6. A copy written bottom row first would put the red in rows 5 and 6.
    const POINT bandPoint {1, 1};
    ASSERT_EQ(device->CopyRects(backBuffer, &band, 1, level, &bandPoint), D3D_OK);
    const std::vector<DWORD> texels = LevelColors(texture, 8, 8);
    EXPECT_EQ(texels[1 * 8 + 1], 0xFF0000u);
    EXPECT_EQ(texels[2 * 8 + 4], 0xFF0000u);
    EXPECT_EQ(texels[3 * 8 + 1], 0u);
    EXPECT_EQ(texels[6 * 8 + 4], 0u);
    backBuffer->Release();
    level->Release();
    texture->Release();
}

// The frame drawn after a Present starts where the last one did: viewport and states survive.
TEST_P(D3D8FramePath, SecondFrameIsDrawnAsTheFirst)
{
    const D3DVIEWPORT8 viewport {100, 50, 200, 100, 0.0f, 1.0f};
    for (int frameIndex = 0; frameIndex < 2; ++frameIndex) {
        ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
        DrawMarks();
        const Picture picture = ReadFrame();
        // The top ten rows of 600 become rows 50 and 51 of the 100-row viewport.
        EXPECT_TRUE(Near(picture.At(150, 50), {255, 0, 0}, 0)) << "frame " << frameIndex;
        // Scaled into the viewport, the band ends at 50 + 10 * 100 / 600, about 51.67. Row 51 is
        // therefore covered and row 52 is not.
        EXPECT_TRUE(Near(picture.At(299, 51), {255, 0, 0}, 0)) << "frame " << frameIndex;
        EXPECT_TRUE(Near(picture.At(150, 52), {0, 0, 0}, 0)) << "frame " << frameIndex;
        EXPECT_TRUE(Near(picture.At(99, 50), {0, 0, 0}, 0)) << "frame " << frameIndex;
        EXPECT_TRUE(Near(picture.At(300, 50), {0, 0, 0}, 0)) << "frame " << frameIndex;
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
}

// Direct3D 8 samples a pixel at its whole coordinates: an edge at x.5 covers from pixel x + 1 on,
// an edge on a whole coordinate owns the pixel when it is a left or top edge.
TEST_P(D3D8FramePath, EdgesCoverThePixelsWhoseCentresTheyEnclose)
{
    struct EdgeCase {
        float from;
        float to;
        int first;
        int last;
    };
    // From 10 to 20 the left edge owns pixel 10 and the right edge does not own pixel 20, giving
    // 10 to 19. From 10.5 to 20.5 the first whole coordinate inside is 11 and the last is 20.
    const EdgeCase cases[] = {{10.0f, 20.0f, 10, 19}, {10.5f, 20.5f, 11, 20}, {30.4f, 31.6f, 31, 31},
        {40.6f, 41.4f, -1, -1}};
    for (const EdgeCase& edge : cases) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // Both axes use the same span, with y moved down by 100, so one square tests vertical and
        // horizontal edges together.
        FillRect(edge.from, edge.from + 100.0f, edge.to, edge.to + 100.0f, 0xFFFFFFFF);
        const Picture picture = ReadFrame();
        // Goes two pixels past each end, so coverage that is too wide is caught as well as
        // coverage that is too narrow.
        for (int pixel = static_cast<int>(edge.from) - 2; pixel <= static_cast<int>(edge.to) + 2; ++pixel) {
            const bool covered = edge.first >= 0 && pixel >= edge.first && pixel <= edge.last;
            const int value = covered ? 255 : 0;
            // A coordinate inside the square for the axis not being tested: for the span 10 to 20
            // the columns are probed along row 110 and the rows along column 10.
            const int inside = (edge.first >= 0 ? edge.first : static_cast<int>(edge.from));
            EXPECT_EQ(picture.At(pixel, inside + 100).r, value) << "x " << pixel << " of " << edge.from << ".." << edge.to;
            EXPECT_EQ(picture.At(inside, pixel + 100).r, value) << "y " << pixel << " of " << edge.from << ".." << edge.to;
        }
    }
}

// A texture placed at x.5 maps each texel onto one pixel even under bilinear filtering: a
// one-texel column stays one pixel wide at full intensity.
TEST_P(D3D8FramePath, ATexturePlacedAtHalfPixelsIsSampledTexelForTexel)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // White in column 3 and in row 1, black elsewhere. One line per axis shows blurring or
            // shifting in either direction.
            const DWORD color = (x == 3 || y == 1) ? 0xFFFFFFFF : 0xFF000000;
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
        }
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    device->SetTexture(0, texture);
    // Linear filtering is what makes the test strict: a sample that misses a texel's centre mixes
    // in its neighbour and gives a grey instead of 0 or 255.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // Pixel 100 is sampled at 100.0, half a pixel into the quad. That is u = 0.5 / 8, the exact
    // centre of texel 0, so the filter returns that texel unmixed. With the quad at 100.0 the
    // sample would fall on a texel's edge.
    const float left = 99.5f;
    const float top = 199.5f;
    const TexturedVertex quad[] = {{left, top, 0.5f, 0xFFFFFFFF, 0, 0}, {left + 8, top, 0.5f, 0xFFFFFFFF, 1, 0},
        {left, top + 4, 0.5f, 0xFFFFFFFF, 0, 1}, {left + 8, top + 4, 0.5f, 0xFFFFFFFF, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    device->SetTexture(0, nullptr);
    texture->Release();
    const Picture picture = ReadFrame();
    for (int x = 0; x < 8; ++x) {
        // Pixel row 200 shows texel row 0, where only column 3 is white, and pixel row 201 shows
        // the fully white texel row 1.
        EXPECT_EQ(picture.At(100 + x, 200).r, x == 3 ? 255 : 0) << "column " << x;
        EXPECT_EQ(picture.At(100 + x, 201).r, 255) << "column " << x;
    }
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(picture.At(103, 200 + y).r, 255) << "row " << y;
        EXPECT_EQ(picture.At(104, 200 + y).r, y == 1 ? 255 : 0) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, D3D8FramePath, ::testing::Values(FramePath::Window, FramePath::Offscreen),
    [](const ::testing::TestParamInfo<FramePath>& info) { return ::testing::PrintToString(info.param); });

using D3D8Frame = D3D8GlTest;

// A back buffer of another size than the drawable is letterboxed through the off-screen frame.
TEST_F(D3D8Frame, ABackBufferOfAnotherSizeGoesOffscreen)
{
    D3DPRESENT_PARAMETERS smaller = DefaultParameters();
    smaller.BackBufferWidth = 400;
    smaller.BackBufferHeight = 300;
    ASSERT_EQ(device->Reset(&smaller), D3D_OK);
    // Makes the window larger than the 400x300 back buffer, so that the two sizes differ.
    SDL_SetWindowSize(Win32GetSdlWindow(window.Handle()), kWidth, kHeight);
    // The first frame after the Reset was begun where the drawable stood then.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Completes the first frame that began after the resize; only this one can show the newly
    // chosen path.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(Win32GetSdlWindow(window.Handle()), &width, &height);
    // Some window systems ignore the size request. If the drawable still matches the back buffer,
    // drawing straight into the window is correct and there is nothing to check.
    if (width == 400 && height == 300) {
        GTEST_SKIP() << "the window took the back buffer's size";
    }
    EXPECT_FALSE(D3D8Record().framesInWindow);
}

// The window growing under a frame of the old size sends the next frames off-screen; the
// picture read back is the same.
TEST_F(D3D8Frame, ADrawableThatChangesSizeSwitchesThePathBetweenFrames)
{
    // With the off-screen path forced, framesInWindow cannot become true and the switch could not
    // be observed.
    if (D3D8Overrides().offscreenFrame) {
        GTEST_SKIP() << "frames are kept off-screen in this run";
    }
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window.Handle());
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The starting point has to be the direct path, or the later FALSE would not show a switch.
    ASSERT_TRUE(D3D8Record().framesInWindow);
    SDL_SetWindowSize(sdlWindow, 1000, 700);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
    if (width != 1000 || height != 700) {
        GTEST_SKIP() << "the window cannot be resized here";
    }
    // Ends the frame that was begun at the old size. The one drawn next is the first to begin with
    // a 1000x700 drawable.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    FillRect(0, 0, kWidth, 10, 0xFFFF0000);
    const Picture picture = ReadFrame();
    // Coordinates are those of the back buffer, not of the drawable, so the probes stay the same
    // after the window has grown.
    EXPECT_TRUE(Near(picture.At(400, 0), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(400, 10), {0, 0, 0}, 0));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(D3D8Record().framesInWindow);
    SDL_SetWindowSize(sdlWindow, kWidth, kHeight);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Two Presents again: the first finishes a frame begun while the window was large, the second
    // a frame begun at the restored size.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(D3D8Record().framesInWindow);
}

// Full screen and back through Reset, as the settings file switches it: a full screen of another
// size than the frame is letterboxed off-screen, the window then gets its frames straight again,
// and the picture read back is the same throughout.
TEST_F(D3D8Frame, FullScreenAndBackKeepThePicture)
{
    if (D3D8Overrides().offscreenFrame) {
        GTEST_SKIP() << "frames are kept off-screen in this run";
    }
    SDL_Window* const sdlWindow = Win32GetSdlWindow(window.Handle());
    const auto drawAndCheck = [this](const char* const stage) {
        // Two rounds check the picture both directly after the Reset and after a Present. The path
        // record read by the caller then belongs to the second frame.
        for (int frameIndex = 0; frameIndex < 2; ++frameIndex) {
            ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
            FillRect(0, 0, kWidth, 10, 0xFFFF0000);
            const Picture picture = ReadFrame();
            EXPECT_TRUE(Near(picture.At(400, 0), {255, 0, 0}, 0)) << stage;
            EXPECT_TRUE(Near(picture.At(400, 10), {0, 0, 0}, 0)) << stage;
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
    };
    D3DPRESENT_PARAMETERS fullScreen = DefaultParameters();
    fullScreen.Windowed = FALSE;
    ASSERT_EQ(device->Reset(&fullScreen), D3D_OK);
    // Reset puts the device states back to their initial values, so the fixture's 2D setup has to
    // be repeated before drawing.
    PrepareTwoD();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
    drawAndCheck("full screen");
    // The full-screen drawable's size depends on the display, so the expected path is worked out
    // from it: a display that gives exactly the frame's size still draws directly.
    const bool letterboxed = width != kWidth || height != kHeight;
    EXPECT_EQ(D3D8Record().framesInWindow, !letterboxed) << "drawable " << width << "x" << height;

    D3DPRESENT_PARAMETERS windowed = DefaultParameters();
    ASSERT_EQ(device->Reset(&windowed), D3D_OK);
    PrepareTwoD();
    drawAndCheck("windowed");
    EXPECT_TRUE(D3D8Record().framesInWindow);
}

// One imagined driver: the intervals it refuses, the requests the device should make in order, and
// the interval it should end up recording. -1 stands for adaptive sync, 1 for vertical sync and 0
// for none.
struct SwapCase {
    const char* name;
    std::vector<int> refused;
    std::vector<int> expectedAsked;
    int expectedInterval;
};

std::ostream& operator<<(std::ostream& out, const SwapCase& swap)
{
    return out << swap.name;
}

class D3D8SwapInterval : public D3D8GlTest, public ::testing::WithParamInterface<SwapCase> {
protected:
    void BeforeDevice() override
    {
        // Stands in for the real call and follows SDL's convention of 0 for success and -1 for
        // failure. It captures this fixture, so it is valid only while the test object lives.
        D3D8Overrides().setSwapInterval = [this](const int interval) {
            asked.push_back(interval);
            const std::vector<int>& refused = GetParam().refused;
            return std::find(refused.begin(), refused.end(), interval) != refused.end() ? -1 : 0;
        };
    }

    // Requests in the order they arrive, including refused ones.
    std::vector<int> asked;
};

TEST_P(D3D8SwapInterval, AdaptiveSyncFirstThenVerticalSyncThenNone)
{
    const SwapCase& swap = GetParam();
    // Creating the device in the fixture has already filled the list, so it can be checked before
    // the test makes any call of its own.
    EXPECT_EQ(asked, swap.expectedAsked);
    EXPECT_EQ(D3D8Record().swapInterval, swap.expectedInterval);
    // Emptied so that the second comparison sees only what Reset asks for. The full sequence is
    // expected again, which means intervals refused earlier are retried.
    asked.clear();
    D3DPRESENT_PARAMETERS again = DefaultParameters();
    ASSERT_EQ(device->Reset(&again), D3D_OK);
    EXPECT_EQ(asked, swap.expectedAsked) << "after Reset";
}

// In NoAdaptive, -1 is refused and 1 accepted, so the requests are -1, 1 and 0 is not tried. In
// NothingAccepted the last request fails too, and the recorded interval is still 0. The names
// become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Drivers, D3D8SwapInterval,
    ::testing::Values(SwapCase {"Adaptive", {}, {-1}, -1}, SwapCase {"NoAdaptive", {-1}, {-1, 1}, 1},
        SwapCase {"NoSync", {-1, 1}, {-1, 1, 0}, 0}, SwapCase {"NothingAccepted", {-1, 1, 0}, {-1, 1, 0}, 0}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

} // namespace
