#include "audio/Sound.h"
#include "compat/win32/Win32Time.h"
#include "tests/audio/sound/OfflineMix.h"
#include "tests/scene/SceneSoundFixture.h"
#include "tests/support/HangGuard.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.01;

// The scene's music on the offline device, played by the scene in step with the mix: each frame
// renders 10 ms of sound, waits until the stream's thread has seen them, then moves the engine
// clock by 10 ms and runs the scene frame.
class SceneMusicTest : public SceneSoundTest {
protected:
    struct Heard {
        double endAt = -1.0;      // the first frame that found the music ended
        double restartAt = -1.0;  // the frame that started it again after that
    };
    using SceneAction = void (*)(Scene&);
    using TimedAction = std::pair<double, SceneAction>;

    // The walk scene with a sound fixture as its music and that delay.
    void LoadSceneWithMusic(const std::string& file, const int delay)
    {
        const std::string bytes = ReadFileBytes(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound/" + file);
        ASSERT_FALSE(bytes.empty()) << file << " is built with the tests";
        WriteNode("sound/" + file, bytes);
        LoadWalkScene("<sounds><music file=\"" + file + "\" delay=\"" + std::to_string(delay) + "\"/></sounds>");
        ASSERT_NE(scene->Music(), nullptr);
    }

    // Plays the music at second 0 and runs frames until the scene starts it again after its end,
    // for at most the seconds given; each action runs before the frame of its time.
    Heard PlayUntilItStartsAgain(const double seconds, const std::vector<TimedAction>& actions = {})
    {
        const Sound& music = *scene->Music()->sound;
        sound_test::OfflineMix mix;
        Heard heard;
        scene->PlayMusic();
        const long frames = std::lround(seconds / kFrameSeconds);
        for (long frame = 1; frame <= frames; ++frame) {
            // A stream that has just started fills its first half before its voice runs.
            for (const HangGuard guard; music.IsPlaying() && !music.IsVoiceActive();) {
                if (guard.Expired()) {
                    ADD_FAILURE() << "the music's voice did not start";
                    return heard;
                }
                Sleep(1);
            }
            if (!mix.StepAwaited([&music] { return music.IsPlaying(); })) {
                ADD_FAILURE() << "the music's thread did not go on";
                return heard;
            }
            const double now = static_cast<double>(frame) * kFrameSeconds;
            if (heard.endAt < 0.0 && !music.IsPlaying()) {
                heard.endAt = now;
            }
            for (const TimedAction& action : actions) {
                if (std::lround(action.first / kFrameSeconds) == frame) {
                    action.second(*scene);
                }
            }
            FrameAfter(kFrameSeconds);
            if (heard.endAt >= 0.0 && music.IsPlaying()) {
                heard.restartAt = now;
                return heard;
            }
        }
        return heard;
    }
};

// Every fixture holds 3.004 s of sound. The length estimated from the first frames (1.88 s, 3.004 s,
// 4.39 s) plus the delay, truncated, is when the music falls due; one still playing then is heard
// to its end and starts again the delay after its last frame. One that has ended by then starts
// again when it falls due.
TEST_F(SceneMusicTest, TheMusicIsHeardToItsEndAndStartsAgainTheDelayAfterIt)
{
    struct Case {
        const char* file;
        int delay;
        double restartAt;  // below 0: the delay after the frame that found it ended
    };
    for (const Case& c : {Case{"genvbr3s44s.mp3", 1, -1.0}, Case{"genvbr3s44s.mp3", 0, -1.0},
                          Case{"gen3s44s.mp3", 0, -1.0}, Case{"genvbr3s44s.mp3", 3, 4.0},
                          Case{"gen3s44s.mp3", 1, 4.0}, Case{"genvbrpoor3s44s.mp3", 1, 5.0}}) {
        SCOPED_TRACE(std::string(c.file) + " delay " + std::to_string(c.delay));
        LoadSceneWithMusic(c.file, c.delay);
        const Heard heard = PlayUntilItStartsAgain(7.0);
        EXPECT_GE(heard.endAt, 3.0) << "heard whole";
        EXPECT_LT(heard.endAt, 3.05) << "ended with its last frame";
        const double expected = c.restartAt >= 0.0 ? c.restartAt : heard.endAt + c.delay;
        EXPECT_NEAR(heard.restartAt, expected, 0.015);
        scene.reset();
    }
}

// The short estimate's music (due at 2 s, ended at 3.01 s, delay 1) paused, resumed or stopped.
TEST_F(SceneMusicTest, APauseOrStopOfTheMusicCountsTheDelayFromWhereItLeft)
{
    const SceneAction pause = [](Scene& s) { s.PauseMusic(); };
    const SceneAction resume = [](Scene& s) { s.ResumeMusic(); };
    const SceneAction stop = [](Scene& s) { s.StopMusic(); };
    struct Case {
        const char* what;
        std::vector<TimedAction> actions;
        double restartAt;
    };
    const std::vector<Case> cases = {
        {"resumed before its end: 1 s after its last frame", {{1.5, pause}, {2.5, resume}}, 4.0},
        {"resumed after its end: at once", {{1.5, pause}, {3.5, resume}}, 3.5},
        {"stopped before its end: 1 s after the stop", {{2.5, stop}}, 3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadSceneWithMusic("genvbr3s44s.mp3", 1);
        const Heard heard = PlayUntilItStartsAgain(6.0, c.actions);
        EXPECT_NEAR(heard.restartAt, c.restartAt, 0.015) << heard.endAt;
        scene.reset();
    }
}

}  // namespace
