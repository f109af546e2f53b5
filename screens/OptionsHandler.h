#pragma once

#include "screens/ScreenHandler.h"

// "options": the Noise, Music and Speech volumes, colour depth, anti-aliasing, panorama turning
// speed and subtitles. Choices are collected on the screen; apply sets the volumes and the
// display at once and the settings that the settings file receives at exit; cancel drops them.
class OptionsHandler final : public ScreenHandler {
public:
    enum Control : i32 {
        kSubtitle = 16,
        kNoise = 50,
        kMusic = 51,
        kSpeech = 52,
        kColor = 53,
        kColorDown = 54,
        kColorUp = 55,
        kAliasing = 56,
        kAliasingDown = 57,
        kAliasingUp = 58,
        kTurnSpeed = 59,
        kTurnSpeedDown = 60,
        kTurnSpeedUp = 61,
        kSubtitleDown = 63,
        kSubtitleUp = 64,
        kApply = 68,
        kCancel = 70,
    };
    // The panorama turning factors, slow to fast.
    static constexpr f32 kTurnSlow = 0.0033f;
    static constexpr f32 kTurnNormal = 0.0066f;
    static constexpr f32 kTurnFast = 0.0132f;
    // The sliders hold the category volumes as the sound manager keeps them.
    static constexpr i32 kVolumeMax = 64;
    static constexpr i32 kMaxSamples = 16;

    OptionsHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;

    i32 Multisample() const { return multisample; }
    i32 ColourDepth() const { return colourDepth; }
    f32 TurnSpeed() const { return turnSpeed; }
    bool Subtitles() const { return subtitles; }

private:
    ~OptionsHandler() override = default;

    void Step(i32 controlId);
    void StepAliasingDown();
    void StepAliasingUp();
    void StepTurnSpeedDown();
    void StepTurnSpeedUp();
    void Apply();
    void WriteLabels() const;
    void SetText(i32 controlId, const char* text) const;

    u32 multisampleMask = 0;
    i32 multisample = 0;
    i32 colourDepth = 0;
    f32 turnSpeed = kTurnNormal;
    bool subtitles = false;
};
