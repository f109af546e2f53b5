/*
 * Plays a music track and times a picture show to its length. Enter loads the pictures, starts the
 * track and cuts its length into step end times; after that Render drives everything, moving the
 * step on, asking BackgroundsAt and ListTopAt what to draw at the current second, and calling End
 * when the steps are used up and the music is silent. The step times and both position functions
 * depend on the duration, so Enter must have run before they mean anything.
 */
#include "puzzles/CreditPuzzle.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "platform/EngineClock.h"
#include "puzzles/SequenceTrack.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr f32 kScreenHeight = 600.0f;
// One step's share of the track, 1 / kStepCount; change both together, or the last step no longer
// ends with the track.
constexpr f64 kStepShare = 0.05;

}  // namespace

bool CreditPuzzle::Enter()
{
    for (i32 index = 0; index < kBackgroundCount; ++index) {
        char file[kNameFieldSize];
        std::snprintf(file, sizeof file, "back__%02d.kim", index + 1);
        backgrounds[static_cast<std::size_t>(index)].Load(Dir(), file, false);
    }
    list.Load(Dir(), "hosszu_lista.kim", false);
    listSprite.CopyFrom(list.BaseSprite());
    ReleaseSequenceTrack(music);
    music = PlaySequenceTrack(Dir(), "credit.mp3", kSoundMovie);
    duration = SequenceTrackSeconds(music);
    // A 200-second track gives step ends at 10, 20 and so on up to 200. A track without length
    // gives zeros, but Render ends the credits before it reads them.
    for (i32 index = 0; index < kStepCount; ++index) {
        stepTimes[static_cast<std::size_t>(index)] = duration * kStepShare * (index + 1);
    }
    step = -1;
    ended = false;
    return StandNode::Enter();
}

void CreditPuzzle::Unload()
{
    for (SequencePicture& background : backgrounds) {
        background.Release();
    }
    list.Release();
    ReleaseSequenceTrack(music);
    Puzzle::Unload();
}

void CreditPuzzle::End()
{
    // Render returns early once this is set, so FinishLevel is asked for once per Enter.
    ended = true;
    if (g_game != nullptr) {
        g_game->FinishLevel(false);
    }
}

bool CreditPuzzle::MusicPlays() const
{
    return music != nullptr && music->sound != nullptr && music->sound->IsPlaying();
}

CreditPuzzle::Backgrounds CreditPuzzle::BackgroundsAt(const i32 atStep, const f64 seconds) const
{
    Backgrounds shown;
    const i32 at = std::clamp(atStep, 0, kStepCount - 1);
    shown.under = at % kBackgroundCount;
    const f64 stepEnd = stepTimes[static_cast<std::size_t>(at)];
    if (at == 0 && seconds < kFadeSeconds) {
        shown.underAlpha = AlphaOf(seconds * 0.5);
    } else if (at == kStepCount - 1 && duration - seconds < kFadeSeconds) {
        shown.underAlpha = AlphaOf((duration - seconds) * 0.5);
    }
    // The next picture fades in over the current one, which stays opaque beneath: with 0.5 seconds
    // left its alpha share is 1 - 0.25 = 0.75. Step 9 fades to picture 10 % 10 = 0, starting the
    // second round.
    if (at < kStepCount - 1 && stepEnd - seconds < kFadeSeconds) {
        shown.over = (at + 1) % kBackgroundCount;
        shown.overAlpha = AlphaOf(1.0 - (stepEnd - seconds) * 0.5);
    }
    return shown;
}

f32 CreditPuzzle::ListTopAt(const f64 seconds) const
{
    if (duration <= 0.0f) {
        return kScreenHeight;
    }
    // The top runs from 600, just below the screen, to minus the list's height, just above it. A
    // list 3000 high is at 600 - 3600 * 0.5 = -1200 halfway through.
    return kScreenHeight - static_cast<f32>((list.Height() + kScreenHeight) * seconds / duration);
}

void CreditPuzzle::Render()
{
    StandNode::Render();
    if (ended) {
        return;
    }
    if (duration <= 0.0f) {
        SayOnStderr("caldrevin: credits: \"%scredit.mp3\" has no length; the credits end\n", Dir());
        End();
        return;
    }
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(static_cast<u32>(TextureModeKind::Filter), static_cast<u32>(TextureFilter::Point));
    }
    if (step < 0) {
        // The clock starts at the first drawn frame, not in Enter.
        step = 0;
        startTime = EngineClockNow();
    }
    const f64 seconds = EngineSecondsSince(startTime);
    // The last step's time ends the game with the music: one whose length was a guess short of
    // its end plays the rest over the faded pictures.
    if (seconds >= stepTimes[static_cast<std::size_t>(step)]) {
        if (step < kStepCount - 1) {
            ++step;
        } else if (!MusicPlays()) {
            End();
            return;
        }
    }
    const Backgrounds shown = BackgroundsAt(step, seconds);
    backgrounds[static_cast<std::size_t>(shown.under)].Draw(shown.underAlpha);
    if (shown.over >= 0) {
        backgrounds[static_cast<std::size_t>(shown.over)].Draw(shown.overAlpha);
    }
    // Starting from the base sprite again makes the offset an absolute position, independent of
    // earlier frames.
    listSprite.CopyFrom(list.BaseSprite());
    listSprite.Translate(0.0f, ListTopAt(seconds), 0.0f);
    list.DrawWith(listSprite);
}
