#pragma once

#include "scene/Callback.h"
#include "scene/SceneScript.h"

struct SoundSlot;

// A television node: "tv_on" and "tv2_on" pause the music, switch the picture layers "TV" and
// "TV_mask" on and play "tv.mp3" or "tv2.mp3" of the node's folder with the "TV" layer; "tv_off"
// stops the sound. When the sound has ended the layers go off, the music resumes and the node's
// function "tv_turned_off" runs.
class TvScript final : public SceneScript, public ICallback {
public:
    TvScript() = default;
    // Releases a sound still playing, so that its end reaches no freed script.
    ~TvScript() override;

    void OnProgram(const char* cmd) override;
    void Notify(void* arg) override;

private:
    void TurnOn(const char* file);

    SoundSlot* slot = nullptr;
};
