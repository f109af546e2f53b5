// The node sequences drawn by the renderer: each at its start, in a fade and at its end, kept
// under artifacts/puzzles/.

#include "gui/GuiRoot.h"
#include "puzzles/CreditPuzzle.h"
#include "puzzles/EndDemoPuzzle.h"
#include "puzzles/SlideshowPuzzle.h"
#include "tests/puzzles/SequenceFixture.h"
#include "tests/support/GlTestWindow.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace puzzle_test;

constexpr u32 kRed = 0xC02020;
constexpr u32 kGreen = 0x20C020;
constexpr u32 kBlue = 0x2020C0;

class SequenceGlTest : public SequenceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        root = std::make_unique<GuiRoot>();
        root->SetViewport(0, 0, gl_test::kWidth, gl_test::kHeight, &input);
        g_guiRoot = root.get();
    }

    void TearDown() override
    {
        if (node != nullptr) {
            node->Unload();
        }
        node.reset();
        g_guiRoot = nullptr;
        root.reset();
        screen.Close();
    }

    // Frames of a quarter of a second without pictures, as the game draws them.
    void Run(const double seconds)
    {
        for (double done = 0.0; done + 0.25 <= seconds + 1e-9; done += 0.25) {
            clock.Advance(0.25);
            node->Render();
        }
    }

    // The node drawn after the clock has moved, read back and kept as artifact <name>.bmp.
    const Bitmap& DrawAfter(const double seconds, const std::string& name)
    {
        clock.Advance(seconds);
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.Clear(0.0f, 0.0f, 0.0f);
        device.SetViewport(gl_test::kScreen);
        node->Render();
        device.EndScene();
        EXPECT_TRUE(gl_test::ReadFrame(device, frame, "puzzles", name + ".bmp"));
        return frame;
    }

    // The pixel's red, green and blue are within 14 of the colour (0xRRGGBB).
    bool PixelIs(const i32 x, const i32 y, const u32 rgb) const
    {
        if (!frame.HasPixels()) {
            return false;
        }
        const u8* const pixel = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch() + x * 3;
        const std::array<i32, 3> want = {static_cast<i32>(rgb >> 16), static_cast<i32>((rgb >> 8) & 0xFF),
                                         static_cast<i32>(rgb & 0xFF)};
        return std::abs(pixel[2] - want[0]) <= 14 && std::abs(pixel[1] - want[1]) <= 14 &&
               std::abs(pixel[0] - want[2]) <= 14;
    }

    gl_test::GlTestWindow screen;
    std::unique_ptr<GuiRoot> root;
    Bitmap frame;
};

TEST_F(SequenceGlTest, TheSlideshowCrossFadesItsFramesAndKeepsTheLast)
{
    WritePicture("one.kim", kRed, 800, 600);
    WritePicture("two.kim", kGreen, 800, 600);
    ASSERT_TRUE(LoadSequence("slideshow", R"(<frames><frame image="one.kim" length="2"/><frame image="two.kim"/></frames>)"));
    ASSERT_TRUE(node->Enter());
    DrawAfter(0.5, "slideshow_start");
    EXPECT_TRUE(PixelIs(400, 300, kRed));
    // A quarter of a second left: the next frame at three quarters.
    DrawAfter(1.25, "slideshow_crossfade");
    EXPECT_TRUE(PixelIs(400, 300, 0x489820));
    DrawAfter(0.5, "slideshow_second");
    DrawAfter(2.0, "slideshow_end");
    EXPECT_TRUE(PixelIs(400, 300, kGreen));
    EXPECT_TRUE(PixelIs(20, 580, kGreen));
}

TEST_F(SequenceGlTest, TheCreditsScrollTheirListOverTheBackgrounds)
{
    for (int index = 1; index <= CreditPuzzle::kBackgroundCount; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "back__%02d.kim", index);
        WritePicture(name, index % 2 == 1 ? kBlue : kRed, 800, 600);
    }
    WritePicture("hosszu_lista.kim", 0xF0F0F0, 256, 1024);
    WriteTrack("credit.mp3", "credit.mp3");
    ASSERT_TRUE(LoadSequence("credit", ""));
    ASSERT_TRUE(node->Enter());
    DrawAfter(0.0, "credits_first_frame");
    EXPECT_TRUE(PixelIs(400, 300, 0x000000)) << "the first background fades in from black";
    // Half way: the list's top near 600 - 1624 / 2 = -212, so it covers the screen's height.
    Run(50.0);
    DrawAfter(0.5, "credits_middle");
    EXPECT_TRUE(PixelIs(120, 300, 0xF0F0F0)) << "the list";
    EXPECT_TRUE(PixelIs(600, 300, kBlue)) << "background 1 again, at step 10";
    // The last background (10) about half faded out, a second before the end.
    Run(48.0);
    DrawAfter(0.5, "credits_fading_out");
    EXPECT_TRUE(PixelIs(600, 300, 0x641111));
}

TEST_F(SequenceGlTest, TheDemoEndFadesFromPageToPage)
{
    const std::array<const char*, EndDemoPuzzle::kPageCount> pages = {
        "enddemo.kim", "stablista-1.kim", "stablista-2.kim", "stablista-3.kim", "stablista-4.kim", "stablista-5.kim"};
    for (std::size_t index = 0; index < pages.size(); ++index) {
        WritePicture(pages[index], index % 2 == 0 ? kRed : kGreen, 800, 600);
    }
    ASSERT_TRUE(LoadSequence("enddemo", ""));
    ASSERT_TRUE(node->Enter());
    DrawAfter(1.0, "enddemo_first");
    EXPECT_TRUE(PixelIs(400, 300, kRed));
    DrawAfter(4.0, "enddemo_second_page_loaded");
    DrawAfter(1.0, "enddemo_fade");
    EXPECT_TRUE(PixelIs(400, 300, 0x707020)) << "the first page half faded over the second";
    DrawAfter(1.5, "enddemo_second");
    EXPECT_TRUE(PixelIs(400, 300, kGreen));
}

}  // namespace
