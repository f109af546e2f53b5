/*
 * Tests the options screen from its labels and sliders down to the settings, sound volumes and
 * display calls it changes. Opening the screen reads the current values, step buttons and sliders
 * alter the choices it holds, and Apply writes them out while Cancel drops them. The fixture
 * supplies a page with the needed controls and a fake device that offers two multisample counts.
 * Table tests reopen the same screen for each case, so every case must leave it closed.
 */
#include "audio/SoundManager.h"
#include "gui/GuiAScroll.h"
#include "screens/MessageHandler.h"
#include "screens/OptionsHandler.h"
#include "tests/screens/OwnScreensWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using screens_test::OwnScreensWorld;
using Handler = OptionsHandler;

std::string OptionsPage()
{
    std::string page;
    for (const char* slider : {"noise", "music", "speech"}) {
        page += std::string("<ascroll id=\"") + slider + "\" pos=\"100,100\" size=\"200,20\"/>";
    }
    for (const char* text : {"color", "aliasing", "tspeed", "subtitle"}) {
        page += std::string("<statictext id=\"") + text + "\" pos=\"400,100\" size=\"100,20\"/>";
    }
    for (const char* button : {"color_dw", "color_up", "aliasing_dw", "aliasing_up", "tspeed_dw", "tspeed_up",
                               "subtitle_dw", "subtitle_up", "apply", "cancel"}) {
        page += std::string("<button id=\"") + button + "\" pos=\"10,10\" size=\"20,20\"/>";
    }
    return page;
}

class OptionsTest : public testing::Test, public OwnScreensWorld {
protected:
    void SetUp() override
    {
        LoadScreens(OptionsPage(), "", "");
        settings.display.bitsPerPixel = 0;
        settings.display.multiSampleType = 0;
        settings.transSpeed = Handler::kTurnNormal;
        settings.subtitle = 0;
        // Bit n-1 stands for n samples, so the device offers 2 and 4 but not 3.
        device.multiSampleMask = (1u << 1) | (1u << 3);
    }

    void Show() { screens->Open("options"); }
    void Click(const i32 id) { ClickOwn("options", id); }
    std::string Label(const i32 id) const { return TextOf("options", id); }
    // The slider is asked through the screen's own message path, and the result of the message is
    // its position.
    i32 SliderValue(const i32 id) const { return OwnScreen("options")->SendMessage(id, kAScrollGetValue, 0, 0); }
    void SetSlider(const i32 id, const i32 value) { OwnScreen("options")->SendMessage(id, kAScrollSetValue, value, 0); }
};

// One start state, the button to press repeatedly and the label to watch. The number of clicks
// follows from the list of labels: four entries mean three clicks.
struct StepCase {
    const char* language;
    i32 multisample;
    i32 bitsPerPixel;
    f32 turnSpeed;
    bool subtitles;
    i32 button;
    i32 label;
    std::vector<std::string> shown;  // at show, then after each click
};

TEST_F(OptionsTest, EveryStepButtonChangesItsChoiceAndLabel)
{
    // Aliasing steps through offered counts and stops at the ends: up from 0 gives None, 2x, 4x
    // and 4x again. A stored 3, which is not offered, is still shown as 3x and steps down to 2x. A
    // colour depth of 0 reads as 32. A turning speed that matches no choice shows *error*, from
    // where Down goes to Slow and Up to Fast. The language HU works like hu.
    const StepCase cases[] = {
        {"en", 0, 0, Handler::kTurnNormal, false, Handler::kAliasingUp, Handler::kAliasing, {"None", "2x", "4x", "4x"}},
        {"en", 4, 0, Handler::kTurnNormal, false, Handler::kAliasingDown, Handler::kAliasing, {"4x", "2x", "None", "None"}},
        {"en", 3, 0, Handler::kTurnNormal, false, Handler::kAliasingDown, Handler::kAliasing, {"3x", "2x", "None"}},
        {"hu", 0, 0, Handler::kTurnNormal, false, Handler::kAliasingUp, Handler::kAliasing, {"Nincs", "2x"}},
        {"en", 0, 0, Handler::kTurnNormal, false, Handler::kColorDown, Handler::kColor, {"32", "16", "16"}},
        {"en", 0, 16, Handler::kTurnNormal, false, Handler::kColorUp, Handler::kColor, {"16", "32", "32"}},
        {"en", 0, 0, Handler::kTurnFast, false, Handler::kTurnSpeedDown, Handler::kTurnSpeed, {"Fast", "Normal", "Slow", "Slow"}},
        {"en", 0, 0, Handler::kTurnSlow, false, Handler::kTurnSpeedUp, Handler::kTurnSpeed, {"Slow", "Normal", "Fast", "Fast"}},
        {"en", 0, 0, 0.005f, false, Handler::kTurnSpeedDown, Handler::kTurnSpeed, {"*error*", "Slow"}},
        {"en", 0, 0, 0.005f, false, Handler::kTurnSpeedUp, Handler::kTurnSpeed, {"*error*", "Fast"}},
        {"HU", 0, 0, Handler::kTurnSlow, false, Handler::kTurnSpeedUp, Handler::kTurnSpeed, {"Lass\xFA", "Norm\xE1l", "Gyors"}},
        {"en", 0, 0, Handler::kTurnNormal, false, Handler::kSubtitleUp, Handler::kSubtitle, {"Off", "On", "On"}},
        {"hu", 0, 0, Handler::kTurnNormal, true, Handler::kSubtitleDown, Handler::kSubtitle, {"Be", "Ki", "Ki"}},
    };
    for (const StepCase& step : cases) {
        // Settings are written before the show, because the screen takes its choices and label
        // language from them when it opens.
        CopyBounded(settings.language, step.language);
        settings.display.multiSampleType = step.multisample;
        settings.display.bitsPerPixel = step.bitsPerPixel;
        settings.transSpeed = step.turnSpeed;
        settings.subtitle = step.subtitles ? 1 : 0;
        Show();
        std::vector<std::string> shown {Label(step.label)};
        // Starts at 1, since entry 0 was the label read before the first click.
        for (std::size_t click = 1; click < step.shown.size(); ++click) {
            Click(step.button);
            shown.push_back(Label(step.label));
        }
        EXPECT_EQ(shown, step.shown) << "button " << step.button << " from " << step.shown.front();
        // Cancel closes the screen without writing, so the next case can open it with its own
        // settings.
        Click(Handler::kCancel);
        EXPECT_EQ(OwnTop(), "none");
    }
    EXPECT_TRUE(device.displaysSet.empty()) << "steps and cancel never touch the display";
}

TEST_F(OptionsTest, TheSlidersShowTheCategoryVolumesAndApplyWritesThem)
{
    g_soundManager->SetCategoryVolume(kSoundNoise, 10);
    g_soundManager->SetCategoryVolume(kSoundMusic, 20);
    g_soundManager->SetCategoryVolume(kSoundSpeech, 64);
    // The movie category has no slider on this screen; Apply must leave its 33 alone.
    g_soundManager->SetCategoryVolume(kSoundMovie, 33);
    Show();
    EXPECT_EQ(SliderValue(Handler::kNoise), 10);
    EXPECT_EQ(SliderValue(Handler::kMusic), 20);
    EXPECT_EQ(SliderValue(Handler::kSpeech), 64) << "the sliders reach the full volume";
    SetSlider(Handler::kNoise, 40);
    SetSlider(Handler::kMusic, 5);
    SetSlider(Handler::kSpeech, 0);
    Click(Handler::kApply);
    EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundNoise), 40);
    EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundMusic), 5);
    EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundSpeech), 0);
    EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundMovie), 33);
    EXPECT_EQ(OwnTop(), "none");
}

// Start values, the buttons pressed before Apply, the expected number of display changes, and the
// values that must then be stored.
struct ApplyCase {
    i32 bitsPerPixel;
    i32 multisample;
    std::vector<i32> clicks;
    i32 setDisplays;
    i32 bitsAfter;
    i32 multisampleAfter;
};

TEST_F(OptionsTest, ApplySetsTheDisplayOnlyWhenAChoiceDiffers)
{
    // The display is set when a choice ends up different from the start. From 32 bits and 4
    // samples, Aliasing Down gives 2 and Colour Up stays at 32, which makes one change. In the
    // last row the steps cancel out, so nothing is set. Starting from 0 bits, Colour Down does set
    // the display, but the stored depth stays 0.
    const ApplyCase cases[] = {
        {0, 0, {}, 0, 0, 0},
        {0, 0, {Handler::kAliasingUp}, 1, 0, 2},
        {0, 0, {Handler::kColorDown}, 1, 0, 0},
        {32, 0, {Handler::kColorDown}, 1, 16, 0},
        {32, 4, {Handler::kAliasingDown, Handler::kColorUp}, 1, 32, 2},
        {16, 2, {Handler::kColorUp, Handler::kColorDown, Handler::kAliasingUp, Handler::kAliasingDown}, 0, 16, 2},
    };
    for (const ApplyCase& apply : cases) {
        settings.display.bitsPerPixel = apply.bitsPerPixel;
        settings.display.multiSampleType = apply.multisample;
        // Cleared per case, so both the count and the last entry belong to this Apply.
        device.displaysSet.clear();
        Show();
        for (const i32 click : apply.clicks) {
            Click(click);
        }
        Click(Handler::kApply);
        EXPECT_EQ(static_cast<i32>(device.displaysSet.size()), apply.setDisplays) << apply.bitsPerPixel;
        EXPECT_EQ(settings.display.bitsPerPixel, apply.bitsAfter);
        EXPECT_EQ(settings.display.multiSampleType, apply.multisampleAfter);
        // Cases without a change leave the list empty, and reading its last element would then be
        // undefined.
        if (!device.displaysSet.empty()) {
            EXPECT_EQ(device.displaysSet.back().bitsPerPixel, apply.bitsAfter);
            EXPECT_EQ(device.displaysSet.back().multiSampleType, apply.multisampleAfter);
        }
    }
}

TEST_F(OptionsTest, ApplyWritesTheTurningSpeedAndReloadsTextsOnlyForChangedSubtitles)
{
    Show();
    Click(Handler::kTurnSpeedUp);
    Click(Handler::kSubtitleUp);
    Click(Handler::kApply);
    EXPECT_EQ(settings.transSpeed, Handler::kTurnFast);
    EXPECT_EQ(settings.subtitle, 1);
    EXPECT_EQ(CallCount("ReloadLocalizedTexts()"), 1);
    Show();
    EXPECT_EQ(Label(Handler::kSubtitle), "On");
    EXPECT_EQ(Label(Handler::kTurnSpeed), "Fast");
    // Subtitles are already on, so this click changes nothing and the second Apply must not reload
    // the texts: the count stays at 1.
    Click(Handler::kSubtitleUp);
    Click(Handler::kApply);
    EXPECT_EQ(CallCount("ReloadLocalizedTexts()"), 1);
}

TEST_F(OptionsTest, CancelDropsEveryChoice)
{
    g_soundManager->SetCategoryVolume(kSoundMusic, 20);
    Show();
    SetSlider(Handler::kMusic, 60);
    Click(Handler::kTurnSpeedDown);
    Click(Handler::kSubtitleUp);
    Click(Handler::kAliasingUp);
    Click(Handler::kCancel);
    EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundMusic), 20);
    EXPECT_EQ(settings.transSpeed, Handler::kTurnNormal);
    EXPECT_EQ(settings.subtitle, 0);
    EXPECT_TRUE(device.displaysSet.empty());
    // Shown again to prove that the dropped choices are gone from the screen as well, not merely
    // absent from the settings.
    Show();
    EXPECT_EQ(Label(Handler::kTurnSpeed), "Normal");
    EXPECT_EQ(Label(Handler::kAliasing), "None");
    EXPECT_EQ(SliderValue(Handler::kMusic), 20);
}

TEST_F(OptionsTest, AnAnsweredBoxWithReplyOneClosesTheScreen)
{
    Show();
    // Both messages carry the answer 2; the last value decides, so 3 leaves the screen open and 1
    // closes it.
    OwnScreen("options")->Handler().OnMessage(kMessageBoxAnswer, 2, 3);
    EXPECT_EQ(OwnTop(), "options");
    OwnScreen("options")->Handler().OnMessage(kMessageBoxAnswer, 2, 1);
    EXPECT_EQ(OwnTop(), "none");
}

}  // namespace
