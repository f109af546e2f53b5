/*
 * Lets the player change volumes, display, turn speed and subtitles, and writes them back only on
 * apply. OnShow copies the current settings into members and the volumes into the sliders; Step
 * changes the members and rewrites the labels. Slider positions stay in their controls until Apply
 * reads them. Apply passes volumes to the sound manager and a changed display mode to the render
 * device, then closes the screen and stores the rest. Cancel just closes, so the pending values
 * are dropped.
 */
#include "screens/OptionsHandler.h"

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "gui/GuiAScroll.h"
#include "gui/GuiStaticText.h"
#include "gui/IGuiScreen.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "screens/MessageHandler.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr ScreenControl kControls[] = {
    {"noise", OptionsHandler::kNoise},
    {"music", OptionsHandler::kMusic},
    {"speech", OptionsHandler::kSpeech},
    {"color", OptionsHandler::kColor},
    {"color_dw", OptionsHandler::kColorDown},
    {"color_up", OptionsHandler::kColorUp},
    {"aliasing", OptionsHandler::kAliasing},
    {"aliasing_dw", OptionsHandler::kAliasingDown},
    {"aliasing_up", OptionsHandler::kAliasingUp},
    {"tspeed", OptionsHandler::kTurnSpeed},
    {"tspeed_dw", OptionsHandler::kTurnSpeedDown},
    {"tspeed_up", OptionsHandler::kTurnSpeedUp},
    {"subtitle", OptionsHandler::kSubtitle},
    {"subtitle_dw", OptionsHandler::kSubtitleDown},
    {"subtitle_up", OptionsHandler::kSubtitleUp},
    {"apply", OptionsHandler::kApply},
    {"cancel", OptionsHandler::kCancel},
};

// Pairs a slider with its sound category, so that OnShow and Apply go through the same list and
// cannot mix them up.
struct VolumeSlider {
    i32 control;
    i32 category;
};

constexpr VolumeSlider kSliders[] = {
    {OptionsHandler::kNoise, kSoundNoise},
    {OptionsHandler::kMusic, kSoundMusic},
    {OptionsHandler::kSpeech, kSoundSpeech},
};

// The labels' texts: Hungarian when the language is "hu", else English (single-byte letters).
struct Labels {
    const char* none;
    const char* slow;
    const char* normal;
    const char* fast;
    const char* on;
    const char* off;
};

// A hex escape takes in every hex digit after it. "\xE1l" works because l is not one; a letter
// from a to f there would need the literal split in two.
constexpr Labels kHungarian = {"Nincs", "Lass\xFA", "Norm\xE1l", "Gyors", "Be", "Ki"};
constexpr Labels kEnglish = {"None", "Slow", "Normal", "Fast", "On", "Off"};

const Labels& LabelsOfLanguage()
{
    // Without settings the labels are English.
    return g_settings != nullptr && EqualsNoCase(g_settings->language, "hu") ? kHungarian : kEnglish;
}

bool HasSamples(const u32 mask, const i32 count)
{
    // Bit count - 1 stands for count samples: a mask of 0x0A has bits 1 and 3 set and offers 2 and
    // 4. The range test comes first because shifting a 32-bit value by a negative amount or by 32
    // and more is undefined.
    return count >= 1 && count <= 32 && (mask & (1u << (count - 1))) != 0;
}

}  // namespace

OptionsHandler::OptionsHandler() : ScreenHandler(kControls) {}

bool OptionsHandler::OnShow()
{
    IGuiScreen* const screen = Screen();
    // The sliders show the sound manager's volumes, so without one they are left untouched.
    if (screen != nullptr && g_soundManager != nullptr) {
        for (const VolumeSlider& slider : kSliders) {
            screen->SendMessage(slider.control, kAScrollSetRange, 0, kVolumeMax);
            screen->SendMessage(slider.control, kAScrollSetValue, g_soundManager->GetCategoryVolume(slider.category), 0);
        }
    }
    // With no device the mask is 0 and no sample count is offered: stepping up changes nothing and
    // stepping down goes straight to none.
    multisampleMask = g_renderDevice != nullptr ? g_renderDevice->GetMultiSampleMask() : 0;
    if (g_settings != nullptr) {
        multisample = g_settings->display.multiSampleType;
        colourDepth = g_settings->display.bitsPerPixel;
        turnSpeed = g_settings->transSpeed;
        subtitles = g_settings->subtitle != 0;
    }
    WriteLabels();
    OpenMenuSounds();
    return true;
}

void OptionsHandler::OnEvent(const i32 controlId, const i32 code)
{
    if (code != kGuiEventClick) {
        return;
    }
    if (controlId == kApply) {
        Apply();
    } else if (controlId == kCancel) {
        if (IGuiScreen* const screen = Screen()) {
            screen->Close();
        }
    } else {
        Step(controlId);
    }
}

i32 OptionsHandler::OnMessage(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    if (msg == kMessageBoxAnswer && b == 1) {
        if (IGuiScreen* const screen = Screen()) {
            screen->Close();
        }
    }
    return 0;
}

void OptionsHandler::Step(const i32 controlId)
{
    switch (controlId) {
    case kColorDown:
        colourDepth = 16;
        break;
    case kColorUp:
        colourDepth = 32;
        break;
    case kAliasingDown:
        StepAliasingDown();
        break;
    case kAliasingUp:
        StepAliasingUp();
        break;
    case kTurnSpeedDown:
        StepTurnSpeedDown();
        break;
    case kTurnSpeedUp:
        StepTurnSpeedUp();
        break;
    case kSubtitleDown:
        subtitles = false;
        break;
    case kSubtitleUp:
        subtitles = true;
        break;
    default:
        // Ids that are no step button change nothing, so the labels need no rewriting.
        return;
    }
    WriteLabels();
}

void OptionsHandler::StepAliasingDown()
{
    if (multisample <= 0) {
        return;
    }
    // The cap makes a stored value above kMaxSamples start the search at kMaxSamples instead of
    // counting down from far above it. From 4 with a mask of 0x0A the search tries 3, which is
    // missing, and stops at 2; the next step finds no 1 and ends at 0, no multisampling.
    i32 lower = std::min(multisample, kMaxSamples + 1) - 1;
    while (lower > 0 && !HasSamples(multisampleMask, lower)) {
        --lower;
    }
    multisample = lower;
}

void OptionsHandler::StepAliasingUp()
{
    // A negative stored value counts as 0. When no higher count is offered the loop runs out and
    // the setting stays.
    for (i32 count = std::max(multisample, 0) + 1; count <= kMaxSamples; ++count) {
        if (HasSamples(multisampleMask, count)) {
            multisample = count;
            return;
        }
    }
}

void OptionsHandler::StepTurnSpeedDown()
{
    if (turnSpeed == kTurnFast) {
        turnSpeed = kTurnNormal;
    } else if (turnSpeed != kTurnSlow) {
        turnSpeed = kTurnSlow;
    }
}

void OptionsHandler::StepTurnSpeedUp()
{
    if (turnSpeed == kTurnSlow) {
        turnSpeed = kTurnNormal;
    } else if (turnSpeed != kTurnFast) {
        turnSpeed = kTurnFast;
    }
}

void OptionsHandler::Apply()
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr) {
        return;
    }
    if (g_soundManager != nullptr) {
        // The volumes live only in the slider controls, so they are read before the screen closes.
        for (const VolumeSlider& slider : kSliders) {
            g_soundManager->SetCategoryVolume(slider.category, screen->SendMessage(slider.control, kAScrollGetValue, 0, 0));
        }
    }
    if (g_settings != nullptr) {
        DisplayMode& display = g_settings->display;
        // The device is given the mode only when something in it differs, so applying volumes
        // alone does not touch the display.
        if (multisample != display.multiSampleType || colourDepth != display.bitsPerPixel) {
            display.multiSampleType = multisample;
            // A stored depth of 0 is kept as 0, whatever the player chose; only a depth already
            // set is replaced.
            if (display.bitsPerPixel != 0) {
                display.bitsPerPixel = colourDepth;
            }
            if (g_renderDevice != nullptr) {
                g_renderDevice->SetDisplay(&display);
            }
        }
    }
    screen->Close();
    if (g_settings == nullptr) {
        return;
    }
    g_settings->transSpeed = turnSpeed;
    // The stored value is reduced to on or off before comparing, so any value but 0 counts as on.
    // The new setting is written before the reload, and the texts are reloaded only when it really
    // changed.
    if (subtitles != (g_settings->subtitle != 0)) {
        g_settings->subtitle = subtitles ? 1 : 0;
        if (g_game != nullptr) {
            g_game->ReloadLocalizedTexts();
        }
    }
}

void OptionsHandler::WriteLabels() const
{
    const Labels& labels = LabelsOfLanguage();
    char samples[16];
    // The buffer is filled under the same condition that selects it below, so its unset contents
    // are never shown. Four samples read "4x".
    if (multisample > 0) {
        std::snprintf(samples, sizeof samples, "%dx", multisample);
    }
    SetText(kAliasing, multisample > 0 ? samples : labels.none);
    // Any depth other than 16 is shown as 32, including a stored 0.
    SetText(kColor, colourDepth == 16 ? "16" : "32");
    // Stays on the label only for a stored speed that matches none of the three constants.
    const char* speed = "*error*";
    if (turnSpeed == kTurnSlow) {
        speed = labels.slow;
    } else if (turnSpeed == kTurnNormal) {
        speed = labels.normal;
    } else if (turnSpeed == kTurnFast) {
        speed = labels.fast;
    }
    SetText(kTurnSpeed, speed);
    SetText(kSubtitle, subtitles ? labels.on : labels.off);
}

void OptionsHandler::SetText(const i32 controlId, const char* const text) const
{
    if (IGuiScreen* const screen = Screen()) {
        screen->SendMessage(controlId, kStaticTextSetText, kStaticTextKeepAlign, reinterpret_cast<intptr_t>(text));
    }
}
