#pragma once

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "tests/scene/WalkFixture.h"
#include "tests/support/OfflineSoundManager.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

// The walk scene with the one-second footstep as step sound 0 in a 1.5 s cross-fade, on a sound
// manager over an offline device, whose voices play until they are stopped.
class SceneSoundTest : public WalkTest {
protected:
    ~SceneSoundTest() override
    {
        scene.reset();
    }

    void LoadSceneWithFootstep(const std::string& sounds = "")
    {
        const std::string step = ReadFileBytes(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/scene/step.mp3");
        ASSERT_FALSE(step.empty()) << "the footstep fixture is built with the tests";
        WriteNode("sound/step.mp3", step);
        LoadWalkScene("<sounds><step id=\"0\" file=\"step.mp3\" time=\"1.5\"/>" + sounds + "</sounds>");
        ASSERT_NE(scene->StepSound(0), nullptr);
    }
    bool StepPlays() const { return scene->StepSound(0)->sound->IsPlaying(); }
    float StepSeconds() const { return scene->StepSound(0)->sound->GetDuration(); }

private:
    OfflineSoundManager sounds{ProgramFolder()};
};
