/*
 * Exercises a scene's view turns, step sounds, fades, save states and picking, partly through
 * small helpers called alone and partly through the WalkTest fixture. A fixture test writes its
 * node files, loads the scene, starts an operation and then steps time with FrameAfter, whose
 * arguments add up from frame to frame. Results are read from the scene's own queries, from the
 * calls logged by the game double and from the alpha of the last recorded draw. The save tests
 * load the scene again between capture and restore, so that what they find afterwards comes from
 * the saved state.
 */
#include "graphics/BoundingBox.h"
#include "graphics/Camera.h"
#include "graphics/Matrix4.h"
#include "platform/Stream.h"
#include "scene/Callback.h"
#include "scene/ScenePickRay.h"
#include "tests/scene/WalkFixture.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Radians in one degree: the cases are written in degrees and multiplied by this wherever the
// tested code takes radians.
constexpr float kDegree = 0.017453292f;

// Bytes in memory, written at the end and read from the position.
class BytesStream final : public Stream {
public:
    bool Open(const char*, i32) override { return false; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        // The subtraction is unsigned and must not wrap. It can't, because Seek clamps the
        // position to the size and the bytes only ever grow. At the end it gives 0, so a reader
        // sees a short read instead of an error.
        const u32 moved = std::min(count, GetSize() - position);
        std::memcpy(buffer, bytes.data() + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void* buffer, const u32 count) override
    {
        // Appends wherever the read position stands and leaves that position alone, so a stream
        // that was only written to is still read from its first byte.
        bytes.append(static_cast<const char*>(buffer), count);
        return count;
    }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(const i32 offset, i32) override
    {
        // The origin argument is ignored and the offset counts from the start. Negative offsets
        // become 0 and ones past the end become the size, which keeps the position within the
        // bytes as Read needs.
        position = std::min(static_cast<u32>(std::max(offset, 0)), GetSize());
        return position;
    }

private:
    std::string bytes;
    u32 position = 0;
};

// Yaws are in degrees and may lie outside 0 to 360, as the test compares them by AngleBetween.
// midYaw is the yaw expected at half of the expected duration, which shows the direction taken:
// 350 to 10 must pass 0, not 180.
struct TurnCase {
    float startYaw;
    float targetYaw;
    float midYaw;
    float seconds;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const TurnCase& testCase, std::ostream* os)
{
    *os << "startYaw=" << testCase.startYaw << " targetYaw=" << testCase.targetYaw << " midYaw=" << testCase.midYaw
        << " seconds=" << testCase.seconds;
}

class ViewTurnTest : public testing::TestWithParam<TurnCase> {};

// The difference of two angles in degrees, -180 to 180.
float AngleBetween(const float radians, const float degrees)
{
    // std::remainder rounds to the nearest multiple of 360, so equal directions give 0 however
    // many full turns lie between them: -5 against 355 is -360, which leaves 0.
    return std::remainder(radians / kDegree - degrees, 360.0f);
}

TEST_P(ViewTurnTest, TurnsTheShorterWayAtFourOverPiSecondsPerRadian)
{
    const TurnCase& turnCase = GetParam();
    ViewTurn turn;
    // The arguments are start pitch, start yaw, target pitch and target yaw, in radians. With both
    // pitches 0 the yaw alone sets the duration.
    turn.Begin(0.0f, turnCase.startYaw * kDegree, 0.0f, turnCase.targetYaw * kDegree);
    EXPECT_NEAR(turn.seconds, turnCase.seconds, 1e-4f);
    float rotation[3];
    turn.RotationAt(turnCase.seconds / 2.0, rotation);
    EXPECT_NEAR(AngleBetween(rotation[1], turnCase.midYaw), 0.0f, 1e-3f);
    // A little past the end, the turn must rest on its target and not run on beyond it.
    turn.RotationAt(turnCase.seconds + 0.01, rotation);
    EXPECT_NEAR(AngleBetween(rotation[1], turnCase.targetYaw), 0.0f, 1e-3f);
}

// The factor 1.2732395 is 4/pi, so 45 degrees take one second and 20 degrees take 20/45, about
// 0.44 s. The last case starts at 820 degrees, which is 100 after two full turns, so only 100
// degrees remain to 200: through 150, in 100/45 or about 2.22 s.
INSTANTIATE_TEST_SUITE_P(Turns, ViewTurnTest,
                         testing::Values(TurnCase{350.0f, 10.0f, 0.0f, 20.0f * kDegree * 1.2732395f},
                                         TurnCase{10.0f, 350.0f, 0.0f, 20.0f * kDegree * 1.2732395f},
                                         TurnCase{0.0f, 90.0f, 45.0f, 2.0f},
                                         TurnCase{90.0f, 0.0f, 45.0f, 2.0f},
                                         TurnCase{-30.0f, 20.0f, 355.0f, 50.0f * kDegree * 1.2732395f},
                                         TurnCase{720.0f + 100.0f, 200.0f, 150.0f, 2.0f * 50.0f / 45.0f}));

TEST(ViewTurn, ATurnOfNoLengthIsOverAtOnce)
{
    ViewTurn turn;
    // Start equals target, so the duration is 0 and the share of the turn done would be 0/0.
    // RotationAt must still give the pitch in element 0 and the yaw in element 1.
    turn.Begin(0.2f, 1.0f, 0.2f, 1.0f);
    EXPECT_FLOAT_EQ(turn.seconds, 0.0f);
    EXPECT_TRUE(turn.IsOverAt(0.0));
    float rotation[3];
    turn.RotationAt(0.0, rotation);
    EXPECT_FLOAT_EQ(rotation[0], 0.2f);
    EXPECT_FLOAT_EQ(rotation[1], 1.0f);
}

TEST(ViewTurn, ATurnWhoseLengthIsNotANumberIsOver)
{
    ViewTurn turn;
    // Ordered comparisons with NaN are false, so a plain test for elapsed time having reached the
    // duration would never end such a turn, and the view would stay caught in it.
    turn.Begin(0.0f, 0.0f, 0.0f, std::nanf(""));
    EXPECT_TRUE(turn.IsOverAt(0.0));
}

TEST(ViewTurn, TheYawTowardAPointIsMeasuredFromStraightAhead)
{
    // The first three arguments are the offset to the point and the last is the present yaw. Yaw 0
    // looks along +z and 90 degrees along +x.
    EXPECT_NEAR(YawToward(0.0f, 0.0f, 5.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(YawToward(5.0f, 1.0f, 0.0f, 1.0f), 90.0f * kDegree, 1e-5f);
    // Straight behind is both +180 and -180 degrees, so the sign is left open.
    EXPECT_NEAR(std::fabs(YawToward(0.0f, 0.0f, -5.0f, 1.0f)), 180.0f * kDegree, 1e-5f);
    // With neither x nor z there is no horizontal direction to measure, so the result is the yaw
    // passed in, compared exactly.
    EXPECT_EQ(YawToward(0.0f, 5.0f, 0.0f, 1.0f), 1.0f) << "straight up keeps the yaw it had";
}

TEST(StepSound, AOneSecondStepInAOneAndAHalfSecondCrossFadeStartsHalfASecondIn)
{
    // The arguments are the step's length, the cross-fade's length and the time elapsed. The sound
    // is due from 1.5 - 1.0 = 0.5 s on, so that both end together. For a 2 s step the difference
    // is -0.5, already passed at time 0.
    EXPECT_FALSE(StepSoundDue(1.0f, 1.5f, 0.0));
    EXPECT_FALSE(StepSoundDue(1.0f, 1.5f, 0.49));
    EXPECT_TRUE(StepSoundDue(1.0f, 1.5f, 0.5));
    EXPECT_TRUE(StepSoundDue(2.0f, 1.5f, 0.0)) << "a step longer than the cross-fade starts at once";
}

TEST_F(WalkTest, TurnToClampsThePitchAndTurnsOverItsDuration)
{
    LoadWalkScene();
    // The 60 degrees asked for are cut to 45 before the duration is worked out, which gives 1 s;
    // the uncut angle would give 1.33 s.
    const float seconds = scene->TurnTo(60.0f * kDegree, 0.0f);
    EXPECT_NEAR(seconds, 1.0f, 1e-4f) << "45 degrees of pitch";
    FrameAfter(0.5);
    EXPECT_NEAR(Pitch("hall"), 22.5f * kDegree, 1e-4f);
    EXPECT_TRUE(scene->IsTurning());
    // Brings the total to 1.1 s, past the end of the turn.
    FrameAfter(0.6);
    EXPECT_NEAR(Pitch("hall"), 45.0f * kDegree, 1e-5f);
    EXPECT_FALSE(scene->IsTurning());
}

TEST_F(WalkTest, TurnToFrom350To10DegreesTurnsThroughZero)
{
    LoadWalkScene();
    const std::array<float, 3> start = {0.0f, 350.0f * kDegree, 0.0f};
    // Sets the starting yaw directly, without a turn, so that the next call has to cross the 360
    // degree seam.
    Node("hall")->SetRotation(start.data());
    const float seconds = scene->TurnTo(0.0f, 10.0f * kDegree);
    FrameAfter(seconds / 2.0f);
    EXPECT_NEAR(AngleBetween(Yaw("hall"), 0.0f), 0.0f, 1e-3f);
    FrameAfter(seconds);
    // Compared without AngleBetween on purpose: the finished turn must leave the target yaw
    // itself, not 370 degrees.
    EXPECT_NEAR(Yaw("hall"), 10.0f * kDegree, 1e-5f);
}

// Counts completions and cancellations apart, so a test can tell a fade that ran to its end from
// one that was dropped. It lives on the test's stack while the scene still has to notify it, so it
// must outlast the fade.
class CountingCallback final : public ICallback {
public:
    void Notify(void* arg) override
    {
        ++notified;
        lastArg = arg;
    }
    void Cancel(void*) override { ++cancelled; }

    int notified = 0;
    int cancelled = 0;
    void* lastArg = nullptr;
};

TEST_F(WalkTest, AScriptedFadeOfTwoSecondsNotifiesOnceAndLocksInputMeanwhile)
{
    LoadWalkScene();
    CountingCallback callback;
    int arg = 0;
    // The first flag is false for a fade to black, and the last argument is the length in seconds.
    // The callback's argument is a local's address, so the later comparison proves the pointer
    // comes back unchanged.
    scene->StartFade(false, &callback, &arg, false, 2.0f);
    EXPECT_TRUE(scene->IsInputLocked());
    FrameAfter(1.9);
    EXPECT_EQ(callback.notified, 0);
    // Reaches 2.0 s in total: the fade ends on the frame that reaches its length, not on the one
    // after.
    FrameAfter(0.1);
    EXPECT_EQ(callback.notified, 1);
    EXPECT_EQ(callback.lastArg, &arg);
    EXPECT_FALSE(scene->IsInputLocked());
    // Frames after the end must not notify a second time.
    FrameAfter(1.0);
    FrameAfter(1.0);
    EXPECT_EQ(callback.notified, 1);
    EXPECT_EQ(callback.cancelled, 0);
}

TEST_F(WalkTest, TheSceneFadeEndsAfterOneSecondAndHidesTheCursor)
{
    LoadWalkScene();
    scene->StartSceneFade(false);
    EXPECT_TRUE(scene->IsFadingOut());
    FrameAfter(0.99);
    EXPECT_FALSE(scene->FadeOutDone());
    // At 1.01 s the fade-out is done, while at 0.99 s it was not, which pins its length to one
    // second.
    FrameAfter(0.02);
    EXPECT_TRUE(scene->FadeOutDone());
    EXPECT_FALSE(cursors.IsInputEnabled());
}

TEST_F(WalkTest, TheNodeTakesInputDuringTheFadeBackFromTheGameMenuOnly)
{
    // The idle list runs when the node is updated, so the logged SetVariable call is the sign that
    // the node was not held.
    WriteNode("hall.xml", PanoNodeFile("hall", "<idle><cmd name=\"set_var\" var=\"updated\" val=\"1\"/></idle>"));
    LoadWalkScene();
    scene->StartSceneFade(true);
    FrameAfter(0.1);
    EXPECT_FALSE(Called("SetVariable(updated,1)")) << "a scene's fade-in holds the node";
    // Takes the fade-in to 1.1 s, past its end, so that it can't still hold the node when the
    // resume fade starts.
    FrameAfter(1.0);
    scene->StartResumeFade();
    // Calls logged by earlier frames would satisfy the next check, so the log is emptied first.
    // Before the fade-out below the same step is needed for the opposite reason: an old call would
    // fail that check.
    game.ClearCalls();
    FrameAfter(0.1);
    EXPECT_TRUE(Called("SetVariable(updated,1)"));
    scene->StartSceneFade(false);
    game.ClearCalls();
    FrameAfter(0.1);
    EXPECT_FALSE(Called("SetVariable(updated,1)")) << "a fade-out holds the node";
}

// Counts the updates of the scene's own script; nodes get none.
i32 g_sceneScriptUpdates = 0;

// The count is kept outside the object, so a test reads it without casting the scene's script, but
// must set it to 0 itself before counting.
class CountingSceneScript final : public SceneScript {
public:
    void OnUpdate() override { ++g_sceneScriptUpdates; }
};

bool MakeCountingSceneScript(const char*, const char*, SceneScript** out, const bool forNode)
{
    // Returning false without touching the out pointer means that the node has no script, so the
    // count belongs to the scene's script alone.
    if (forNode) {
        return false;
    }
    *out = new CountingSceneScript();
    return true;
}

TEST_F(WalkTest, TheFadeBackFromTheGameMenuHoldsTheSceneScriptButNotTheNode)
{
    WriteNode("hall.xml", PanoNodeFile("hall", "<idle><cmd name=\"set_var\" var=\"updated\" val=\"1\"/></idle>"));
    LoadWalkScene("", MakeCountingSceneScript);
    ASSERT_NE(scene->Script(), nullptr);
    scene->StartResumeFade();
    // Updates made while loading would spoil the count, so it is cleared once the fade has
    // started.
    g_sceneScriptUpdates = 0;
    game.ClearCalls();
    FrameAfter(0.5);
    // Stands at 0.99 s, the last moment inside the one-second fade. The node must have been
    // updated by now and the script not at all.
    FrameAfter(0.49);
    EXPECT_TRUE(Called("SetVariable(updated,1)")) << "the node takes its clicks";
    EXPECT_EQ(g_sceneScriptUpdates, 0) << "the scene script waits for the fade's end";
    FrameAfter(0.02);
    // The frame before this one crosses the end at 1.01 s and still leaves the script alone; this
    // one updates it. Hence a count of 1 and not 2 over both.
    FrameAfter(0.01);
    EXPECT_EQ(g_sceneScriptUpdates, 1) << "the frame after the fade's end updates the script";
}

// The alpha of the black quad the last frame's fade drew; -1 when the frame drew none.
i32 LastFadeAlpha(const RecordingRenderDevice& device)
{
    // Must match the layout of kFadeFormat, three floats and then a packed colour, because the
    // recorded bytes are read as this type.
    struct FadeVertex {
        f32 x, y, z;
        u32 colour;
    };
    constexpr u32 kFadeFormat = VertexFormat::Position | VertexFormat::Diffuse;
    // A fade is told by its vertex format and has to be the last thing drawn. The record also
    // holds earlier frames, so a test that must know whether one frame drew a fade compares the
    // number of draws before and after it.
    if (device.Draws().empty() || device.Draws().back().vertexFormat != kFadeFormat) {
        return -1;
    }
    // The top byte of the colour is the alpha: 0 is clear and 255 is black.
    return static_cast<i32>(device.Draws().back().VerticesAs<FadeVertex>()[0].colour >> 24);
}

// A scene change or a faded movie clicked while the view still lifts from the game menu's black
// darkens from where the fade has come: no bright frame between the two, nor a black one where the
// resume fade lifts the black a scripted fade-out left.
TEST_F(WalkTest, AFadeOutStartedDuringTheResumeFadeGoesOnFromItsDarkness)
{
    for (const bool overHeldBlack : {false, true}) {
        const char* const over = overHeldBlack ? "over a scripted fade-out's black" : "over the view";
        LoadWalkScene();
        if (overHeldBlack) {
            scene->StartFade(false, nullptr, nullptr, false, 1.0f);
            FrameAfter(1.0);
            ASSERT_EQ(LastFadeAlpha(device), 255);
        }
        scene->StartResumeFade();
        // At 0.7 s the fade-in has 0.3 of its darkness left: 0.3 * 255 = 76.5, cut to 76. The
        // black held before it must make no difference.
        FrameAfter(0.7);
        EXPECT_EQ(LastFadeAlpha(device), 76) << over;
        scene->StartSceneFade(false);
        // A frame of no length shows where the fade-out begins: at 76, as if 0.3 s of it had
        // already run. Only 0.7 s then remain, so 0.4 s later the level is 0.7 * 255 = 178.5, cut
        // to 178, and 0.31 s more complete it.
        FrameAfter(0.0);
        EXPECT_EQ(LastFadeAlpha(device), 76) << over;
        FrameAfter(0.4);
        EXPECT_EQ(LastFadeAlpha(device), 178) << over;
        EXPECT_FALSE(scene->FadeOutDone()) << over;
        FrameAfter(0.31);
        EXPECT_TRUE(scene->FadeOutDone()) << over << ": the rest of the second darkens";
        EXPECT_EQ(LastFadeAlpha(device), 255) << over;
    }
}

// The scene's own fade lasts one second, so only the scripted fade carries a length. The two cases
// let the darker fade change sides midway, the first at 0.5 s and the second at about 0.67 s.
struct TwoFadesCase {
    const char* name;
    bool sceneFadeIn;         // the scene's own fade: in from the game menu, or out for a change
    bool scriptedFadeIn;
    float scriptedSeconds;
};

// While the scene's fade and a scripted fade both run, every frame shows the darker of the two.
TEST_F(WalkTest, WhileTheSceneAndAScriptedFadeBothRunEachFrameShowsTheDarkerOfThem)
{
    const TwoFadesCase cases[] = {
        {"scene fade-out, scripted fade-in", false, true, 1.0f},
        {"resume fade, slower scripted fade-out", true, false, 2.0f},
    };
    for (const TwoFadesCase& test : cases) {
        LoadWalkScene();
        if (test.sceneFadeIn) {
            scene->StartResumeFade();
        } else {
            scene->StartSceneFade(false);
        }
        scene->StartFade(test.scriptedFadeIn, nullptr, nullptr, false, test.scriptedSeconds);
        // Nineteen frames of 0.05 s stop at 0.95 s, before either fade ends, so the formulas below
        // need no clamping.
        for (int frame = 1; frame < 20; ++frame) {
            const double seconds = frame * 0.05;
            const std::size_t draws = device.Draws().size();
            FrameAfter(0.05);
            // Equal to the seconds because the scene's fade takes exactly one.
            const double sceneShare = seconds;
            const double scriptedShare = seconds / test.scriptedSeconds;
            const double sceneLevel = test.sceneFadeIn ? 1.0 - sceneShare : sceneShare;
            const double scriptedLevel = test.scriptedFadeIn ? 1.0 - scriptedShare : scriptedShare;
            // Without a new draw, LastFadeAlpha would read an earlier frame's quad and could pass
            // by chance.
            ASSERT_GT(device.Draws().size(), draws) << test.name;
            // The tolerance of 1 allows for the fraction cut off in the alpha. In the second case
            // at 0.5 s the levels are 0.5 and 0.25, so about 127 is expected.
            EXPECT_NEAR(LastFadeAlpha(device), std::max(sceneLevel, scriptedLevel) * 255.0, 1.0)
                << test.name << " at " << seconds << " s";
        }
    }
}

// A scripted fade-out leaves the screen black, frame after frame, until a fade-in lifts it: a
// scripted one or the scene's own (back from the game menu).
TEST_F(WalkTest, AScriptedFadeOutLeavesTheScreenBlackUntilAFadeInLiftsIt)
{
    for (const bool scriptedFadeIn : {true, false}) {
        LoadWalkScene();
        // The fade's alpha drawn in the next frame, -1 when the frame draws no fade.
        const auto fadeOfFrameAfter = [this](const double seconds) {
            const std::size_t before = device.Draws().size();
            FrameAfter(seconds);
            return device.Draws().size() > before ? LastFadeAlpha(device) : -1;
        };
        scene->StartFade(false, nullptr, nullptr, false, 2.0f);
        EXPECT_EQ(fadeOfFrameAfter(2.0), 255);
        EXPECT_EQ(fadeOfFrameAfter(1.0), 255) << "black after the fade-out's end";
        EXPECT_EQ(fadeOfFrameAfter(5.0), 255);
        if (scriptedFadeIn) {
            scene->StartFade(true, nullptr, nullptr, false, 1.0f);
        } else {
            scene->StartResumeFade();
        }
        EXPECT_EQ(fadeOfFrameAfter(0.5), 127);
        // At 1.1 s the frame that ends the fade still draws its quad, now fully clear. Only the
        // following frame draws none, which the helper reports as -1.
        EXPECT_EQ(fadeOfFrameAfter(0.6), 0);
        EXPECT_EQ(fadeOfFrameAfter(0.1), -1) << "lifted";
    }
    // A scene change's fade-out over the held black stays black.
    LoadWalkScene();
    scene->StartFade(false, nullptr, nullptr, false, 1.0f);
    FrameAfter(1.0);
    scene->StartSceneFade(false);
    // From a clear view, 0.2 s of fade-out would give only 51, so 255 shows that the new fade
    // starts from the held black.
    FrameAfter(0.2);
    EXPECT_EQ(LastFadeAlpha(device), 255) << "no light between the two fade-outs";
}

// A walk clicked during the fade back from the game menu runs on the transition's clock: the
// fade lifts on its own and does not start again from black.
TEST_F(WalkTest, AWalkDuringTheResumeFadeLeavesTheFadeItsOwnTime)
{
    LoadWalkScene();
    scene->StartResumeFade();
    FrameAfter(0.5);
    ASSERT_TRUE(scene->GoToNode("yard"));
    // The fade stands at 0.65 s, so 0.35 * 255 = 89.25 is cut to 89. Had the walk restarted its
    // clock, the view would be nearly black again.
    FrameAfter(0.15);
    ASSERT_NE(scene->WalkTarget(), nullptr) << "the walk runs";
    EXPECT_EQ(LastFadeAlpha(device), 89);
    // The fade is at 1.01 s and over, while the walk, begun half a second later, has run 0.51 s of
    // its 1.5.
    FrameAfter(0.36);
    EXPECT_EQ(LastFadeAlpha(device), 0) << "the fade has ended a second after it began";
    EXPECT_NE(scene->WalkTarget(), nullptr) << "the cross-fade takes its own 1.5 s";
}

// A hotspot whose list starts a scripted fade-out, clicked while the view lifts from the game
// menu's black: the scripted fade ends as the fade-out it is, the resume fade lifts on as the
// fade-in it is, and nothing asks the game for a scene change.
TEST_F(WalkTest, AScriptedFadeOutDuringTheResumeFadeIsNoSceneFadeOut)
{
    // The hotspot and the action share id 2, so the click runs the action's list and starts the
    // 0.3 s scripted fade-out.
    WriteNode("hall.xml", PanoNodeFile("hall", "<hotspots><hotspot id=\"2\" side=\"N\" min=\"0,0\" max=\"768,768\"/>"
                                               "</hotspots><actions><action id=\"2\">"
                                               "<cmd name=\"fade\" type=\"out\" time=\"0.3\"/></action></actions>"));
    LoadWalkScene();
    scene->StartResumeFade();
    FrameAfter(0.2);
    Node("hall")->ClickHotspot(2);
    ASSERT_TRUE(scene->IsInputLocked()) << "the scripted fade runs";
    FrameAfter(0.31);
    EXPECT_FALSE(scene->FadeOutDone()) << "the scripted fade-out has ended, not the scene's fade";
    EXPECT_FALSE(scene->IsInputLocked());
    EXPECT_TRUE(cursors.IsInputEnabled());
    // Draws once more without moving the clocks, now that the scripted fade is over: 0.49 * 255 =
    // 124.95, cut to 124. The finished fade-out must not hold its black here, as it would if no
    // fade-in were running.
    FrameAfter(0.0);
    EXPECT_EQ(LastFadeAlpha(device), 124) << "the resume fade lifts on from its own 0.51 s";
    FrameAfter(0.5);
    EXPECT_EQ(LastFadeAlpha(device), 0);
    EXPECT_FALSE(scene->FadeOutDone());
    EXPECT_FALSE(scene->IsFadingOut());
    const std::size_t draws = device.Draws().size();
    FrameAfter(0.1);
    // Accepts a frame that draws nothing as well as one whose last draw is not a black fade; what
    // must not return is the scripted fade's black.
    EXPECT_TRUE(device.Draws().size() == draws || LastFadeAlpha(device) != 255) << "the view stays lifted";
}

// A scripted fade-in run while the scene fades out for a change (a timer's list): the scene's
// fade-out still darkens to its end and asks for the change there.
TEST_F(WalkTest, AScriptedFadeInDuringASceneFadeOutLeavesItsChange)
{
    LoadWalkScene();
    scene->StartSceneFade(false);
    FrameAfter(0.2);
    scene->StartFade(true, nullptr, nullptr, false, 0.3f);
    FrameAfter(0.31);
    EXPECT_TRUE(scene->IsFadingOut()) << "the scripted fade-in has ended, not the scene's fade-out";
    EXPECT_FALSE(scene->FadeOutDone());
    // The scene's fade-out is at 0.2 + 0.31 = 0.51 s, and 0.51 * 255 = 130.05 is cut to 130. The
    // scripted fade-in that has just ended must not have lifted it.
    FrameAfter(0.0);
    EXPECT_EQ(LastFadeAlpha(device), 130) << "the scene's fade-out at its 0.51 s";
    FrameAfter(0.5);
    EXPECT_TRUE(scene->FadeOutDone());
    EXPECT_EQ(LastFadeAlpha(device), 255);
}

// The scene fade ends on its own clock and leaves the input lock of a scripted fade that runs on.
TEST_F(WalkTest, TheResumeFadesEndKeepsALongerScriptedFadesLock)
{
    LoadWalkScene();
    CountingCallback callback;
    scene->StartResumeFade();
    FrameAfter(0.2);
    scene->StartFade(false, &callback, nullptr, false, 2.0f);
    // At 1.01 s the resume fade ends, while the scripted fade has run only 0.81 s of its 2. The
    // lock therefore has to follow the scripted fade.
    FrameAfter(0.81);
    EXPECT_TRUE(scene->IsInputLocked()) << "the scripted fade holds the node to its own end";
    EXPECT_EQ(callback.notified, 0);
    FrameAfter(1.2);
    EXPECT_EQ(callback.notified, 1);
    EXPECT_FALSE(scene->IsInputLocked());
    EXPECT_FALSE(scene->FadeOutDone());
}

TEST_F(WalkTest, TheSaveStateHoldsTheCurrentNodeAndItsRotation)
{
    LoadWalkScene();
    const std::array<float, 3> rotation = {0.1f, 2.0f, 0.0f};
    scene->JumpToNode("yard", false);
    Node("yard")->SetRotation(rotation.data());
    scene->SetBackNode("hall");
    const SceneSaveState state = scene->CaptureState();
    EXPECT_FALSE(state.inSubView);
    EXPECT_STREQ(state.currentName, "yard");
    EXPECT_STREQ(state.backName, "hall");
    EXPECT_FLOAT_EQ(state.currentRotation[1], 2.0f);

    // The scene is loaded again so that the node, yaw and back node checked below can come only
    // from the saved state.
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->RestoreState(state));
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_FLOAT_EQ(Yaw("yard"), 2.0f);
    EXPECT_STREQ(scene->BackNodeName(), "hall");
    EXPECT_TRUE(Called("OnSpecialNodeLeft()"));
}

TEST_F(WalkTest, ASubViewSaveWhoseBackNodeIsGoneWritesAZeroRotation)
{
    data.Write("level_00/Scene_xx/closeup.xml", StandNodeFile("closeup"));
    LoadWalkScene();
    ASSERT_TRUE(scene->OpenSubView("closeup"));
    // The back node is kept by name, and no node of this name exists, so there is no rotation to
    // read. The state must then hold zeros in all three elements.
    scene->SetBackNode("demolished");
    const SceneSaveState state = scene->CaptureState();
    EXPECT_TRUE(state.inSubView);
    EXPECT_STREQ(state.currentName, "closeup");
    EXPECT_EQ(state.backRotation[0], 0.0f);
    EXPECT_EQ(state.backRotation[1], 0.0f);
    EXPECT_EQ(state.backRotation[2], 0.0f);
}

TEST_F(WalkTest, RestoringASubViewSetsTheBackNodeAndOpensTheView)
{
    data.Write("level_00/Scene_xx/closeup.xml", StandNodeFile("closeup"));
    LoadWalkScene();
    // Built by hand to show the layout: in a sub-view, currentName names the view, while backName
    // and backRotation describe the node to return to.
    SceneSaveState state;
    state.inSubView = true;
    CopyBounded(state.backName, "yard");
    state.backRotation[1] = 1.5f;
    CopyBounded(state.currentName, "closeup");
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->RestoreState(state));
    EXPECT_EQ(scene->CurrentNode(), scene->SubView());
    EXPECT_STREQ(scene->BackNodeName(), "yard");
    EXPECT_FLOAT_EQ(Yaw("yard"), 1.5f);
}

TEST_F(WalkTest, ASavedDialogueResumesAtTheNodeItWasOpenedFrom)
{
    LoadWalkScene();
    SceneSaveState state;
    state.inSubView = true;
    // This name opens no view on restore. The node named as the back node becomes the current one
    // instead, so a saved dialogue still needs a valid back node.
    CopyBounded(state.backName, "desk");
    CopyBounded(state.currentName, "Dialogue");
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->RestoreState(state));
    EXPECT_EQ(scene->CurrentNode(), Node("desk"));
}

// One unusable saved place. The back node is set by the test to a name that does not exist, so no
// case can fall back on it.
struct BadStateCase {
    bool inSubView;
    const char* currentName;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const BadStateCase& testCase, std::ostream* os)
{
    *os << "inSubView=" << static_cast<int>(testCase.inSubView)
        << " currentName=" << (testCase.currentName != nullptr ? testCase.currentName : "null");
}

class BadSaveStateTest : public WalkTest, public testing::WithParamInterface<BadStateCase> {};

TEST_P(BadSaveStateTest, ANodeThatDoesNotExistEntersTheStartNode)
{
    // A real node file is placed one folder above the scene's, so a name that climbs out would
    // find something to open. Its rejection thus can't be explained by a missing file.
    data.Write("level_00/outside.xml", StandNodeFile("outside"));
    LoadWalkScene();
    SceneSaveState state;
    state.inSubView = GetParam().inSubView;
    CopyBounded(state.backName, "gone");
    CopyBounded(state.currentName, GetParam().currentName);
    ASSERT_TRUE(LoadScene());
    // False reports that the saved place was not restored, yet the scene must still be usable and
    // stand at its start node.
    EXPECT_FALSE(scene->RestoreState(state));
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    EXPECT_EQ(scene->SubView(), nullptr) << "no file outside the level's folders is opened";
}

INSTANTIATE_TEST_SUITE_P(Names, BadSaveStateTest,
                         testing::Values(BadStateCase{false, "cellar"}, BadStateCase{false, ""},
                                         BadStateCase{true, "cellar"}, BadStateCase{true, "dialogue"},
                                         BadStateCase{true, "..\\outside"}, BadStateCase{true, "..\\..\\Data\\x"},
                                         BadStateCase{true, "\\level_00\\outside"}));

TEST_F(WalkTest, TheSaveSectionRoundTripsThroughAStreamAndAShortOneEntersTheStartNode)
{
    LoadWalkScene();
    scene->JumpToNode("desk", false);
    BytesStream file;
    scene->SaveState(file);
    // The writes have not moved this stream's position, but rewinding keeps the test right for
    // streams whose writes do.
    file.Seek(0, kSeekFromStart);
    ASSERT_TRUE(LoadScene());
    EXPECT_TRUE(scene->LoadState(file));
    EXPECT_EQ(scene->CurrentNode(), Node("desk"));

    // Reads from this stream return 0 bytes, so the load has to notice the short section and enter
    // the start node.
    BytesStream empty;
    ASSERT_TRUE(LoadScene());
    EXPECT_FALSE(scene->LoadState(empty));
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
}

TEST(PickRay, RunsFromTheEyeThroughThePixel)
{
    Camera camera;
    const float viewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    camera.SetPerspective(1.0f, 0.5f, 100.0f, viewport);
    Matrix4 placement;
    placement.SetTranslation(Vec3(1.0f, 2.0f, 3.0f));
    camera.SetWorld(placement);
    camera.SetPosition(Vec3(1.0f, 2.0f, 3.0f));

    // Pixel 400, 300 is the middle of the 800 by 600 viewport, so the ray runs straight along the
    // unturned camera's +z.
    const PickRay centre = MakePickRay(camera, 400, 300);
    EXPECT_EQ(centre.origin, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(centre.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.direction.y, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.direction.z, 1.0f, 1e-6f);

    // Pixel 0, 0 is the point -1, +1 in clip space. Dividing by the projection's x and y scales
    // undoes the perspective. The direction is not normalized: z stays 1 while x and y carry the
    // slope.
    const PickRay corner = MakePickRay(camera, 0, 0);
    EXPECT_NEAR(corner.direction.x, -1.0f / camera.Projection().m[0], 1e-5f);
    EXPECT_NEAR(corner.direction.y, 1.0f / camera.Projection().m[5], 1e-5f) << "screen y runs down";
    EXPECT_NEAR(corner.direction.z, 1.0f, 1e-6f);
}

TEST(PickRay, FollowsTheCamerasTurnAndHitsAModelInItsOwnSpace)
{
    Camera camera;
    const float viewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    camera.SetPerspective(1.0f, 0.5f, 100.0f, viewport);
    Matrix4 turned;
    turned.SetRotationXYZ(Vec3(0.0f, 90.0f * kDegree, 0.0f));
    camera.SetWorld(turned);
    const PickRay ray = MakePickRay(camera, 400, 300);
    // After a quarter turn about y the ray lies along the x axis; the sign is left open, and the
    // models below are placed by the ray's own direction.
    EXPECT_NEAR(std::fabs(ray.direction.x), 1.0f, 1e-5f);
    EXPECT_NEAR(ray.direction.z, 0.0f, 1e-5f);

    const BoundingBox unitBox(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f));
    Matrix4 model;
    model.SetTranslation(ray.direction * 10.0f);
    // The ray is carried into the model's space, so one axis-aligned box serves however the model
    // is placed or scaled.
    EXPECT_TRUE(ray.InModelSpace(model).Hits(unitBox));
    // The endless line through the eye would cross this box as well; only the part ahead of the
    // eye may count.
    model.SetTranslation(ray.direction * -10.0f);
    EXPECT_FALSE(ray.InModelSpace(model).Hits(unitBox)) << "a model behind the camera";
    model.SetTranslation(ray.direction * 10.0f + Vec3(0.0f, 3.0f, 0.0f));
    EXPECT_FALSE(ray.InModelSpace(model).Hits(unitBox));
    Matrix4 scaled;
    // Element 5 scales y. The box, half a unit high to each side, becomes 4 units to each side, so
    // raised by 3 it spans -1 to 7 and meets the ray at height 0. Unscaled it spans 2.5 to 3.5 and
    // is missed.
    scaled.m[5] = 8.0f;
    scaled.SetTranslation(ray.direction * 10.0f + Vec3(0.0f, 3.0f, 0.0f));
    EXPECT_TRUE(ray.InModelSpace(scaled).Hits(unitBox)) << "a model stretched down into the ray";
}

TEST_F(WalkTest, PickFindsNothingInASceneWithoutObjects)
{
    LoadWalkScene();
    // Starts as a non-null address that is never dereferenced, so the null found afterwards proves
    // that Pick clears the pointer even when it finds nothing.
    SceneObjectRecord* picked = reinterpret_cast<SceneObjectRecord*>(&picked);
    EXPECT_FALSE(scene->Pick(400, 300, &picked));
    EXPECT_EQ(picked, nullptr);
}

}  // namespace
