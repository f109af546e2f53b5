/*
 * Checks how a node's effect list opens, plays, stops and pans its sounds, and how it reads
 * effects from XML. The runtime tests put a fake game in g_game. The list asks it for slots, and
 * the sounds in those slots record what was done to them. Stop keeps a slot for the next Play,
 * while StopAll drops it, so a later Start opens the file again. The plain tests need no game,
 * since they check the angle table and the parsed attributes directly.
 */
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "platform/Xml.h"
#include "scene/SfxList.h"
#include "tests/support/FakeGame.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class PanningSound final : public Sound {
public:
    AudioError LoadFromStream(Stream&) override { return kAudioOk; }
    AudioError Load(const char*, bool) override { return kAudioOk; }
    void Unload() override {}
    void Play(const bool loop) override
    {
        ++plays;
        looping = loop;
        playing = true;
    }
    void Stop() override { playing = false; }
    void SetVolume(i32) override {}
    void Pause() override {}
    void Resume() override {}
    bool IsPlaying() const override { return playing; }
    bool IsVoiceActive() const override { return playing; }
    f32 GetDuration() const override { return 1.0f; }
    void SetPanning(const i32 value) override { pan = value; }

    i32 plays = 0;
    bool looping = false;
    bool playing = false;
    // Starts outside the pan values the tests expect, so a sound that was never panned can be told
    // from one panned hard to a side, which is 0.
    i32 pan = -1;
};

// Opens a new slot with a new sound for every request and counts the requests per file.
class FxSoundGame final : public FakeGame {
public:
    SoundSlot* OpenFxSound(const char* const file) override
    {
        ++opens[file];
        // Each record is allocated separately, so the slot pointer handed out stays valid when the
        // vector grows. Dropping a slot does not destroy its record here; it lives as long as the
        // game.
        auto& opened = slots.emplace_back(std::make_unique<Opened>());
        opened->slot.sound = &opened->sound;
        return &opened->slot;
    }
    // The cast holds only for slots made by OpenFxSound, which puts a PanningSound into each one.
    PanningSound& SoundOf(const SoundSlot* const slot) const { return *static_cast<PanningSound*>(slot->sound); }

    struct Opened {
        PanningSound sound;
        SoundSlot slot;
    };
    std::vector<std::unique_ptr<Opened>> slots;
    std::map<std::string, i32> opens;
};

// A node's effects on the fake game; the sound manager is absent, so slots are only dropped.
class SfxListRuntimeTest : public testing::Test {
protected:
    SfxListRuntimeTest() { g_game = &game; }
    ~SfxListRuntimeTest() override { g_game = nullptr; }

    void Load(const char* const xml)
    {
        document.Parse(xml);
        list.Load(document.RootElement());
    }
    PanningSound* SoundAt(const i32 index) const
    {
        // An entry without a slot has not been opened or has been dropped, and the tests read that
        // as a null sound.
        const SoundSlot* const slot = list.At(index).slot;
        return slot != nullptr ? &game.SoundOf(slot) : nullptr;
    }

    // Members are destroyed in reverse order, so the list goes before the document it was read
    // from and the game that owns its slots.
    FxSoundGame game;
    TiXmlDocument document;
    SfxList list;
};

TEST_F(SfxListRuntimeTest, StartPlaysTheActiveEffectsAndAStoppedOnePlaysAgainFromItsSlot)
{
    // The first effect has no id and takes its position, 0. It also has no loop or active
    // attribute, and is expected to loop and to play on Start.
    Load(R"(<effects><fx file="wind.mp3"/><fx file="bell.mp3" id="7" active="false" loop="false"/></effects>)");
    list.Start();
    ASSERT_NE(SoundAt(0), nullptr);
    EXPECT_EQ(SoundAt(0)->plays, 1);
    EXPECT_TRUE(SoundAt(0)->looping);
    EXPECT_EQ(SoundAt(1), nullptr) << "an inactive effect waits for a script";
    // Uses count rather than the index operator, which would insert an entry for a file that was
    // never opened.
    EXPECT_EQ(game.opens.count("bell.mp3"), 0u);

    list.Play(7);
    ASSERT_NE(SoundAt(1), nullptr);
    PanningSound& bell = *SoundAt(1);
    EXPECT_EQ(bell.plays, 1);
    EXPECT_FALSE(bell.looping);
    list.Stop(7);
    EXPECT_FALSE(bell.playing);
    EXPECT_EQ(SoundAt(1), &bell) << "a stopped effect keeps its slot";
    list.Play(7);
    EXPECT_EQ(bell.plays, 2);
    EXPECT_TRUE(bell.playing);
    EXPECT_EQ(game.opens["bell.mp3"], 1) << "played again without opening the file again";

    // Effect 0 is still playing here, so it would show a Stop that fell back to some other effect.
    list.Stop(3);
    list.Play(3);
    EXPECT_TRUE(SoundAt(0)->playing) << "an id no effect has changes nothing";
    list.StopAll();
    EXPECT_EQ(SoundAt(0), nullptr);
    EXPECT_EQ(SoundAt(1), nullptr);
}

// Both visits use view angle 0. A list that skipped the update because the angle had not changed
// would leave the second visit's new sound at -1.
TEST_F(SfxListRuntimeTest, ANodeEnteredAgainAtTheSameViewPansItsNewSounds)
{
    Load(R"(<effects><fx file="sea.mp3" dir="0,90,0"/></effects>)");
    for (i32 visit = 0; visit < 2; ++visit) {
        list.Start();
        list.UpdateDirection(0.0f);
        ASSERT_NE(SoundAt(0), nullptr);
        // The angle is the view minus the effect's yaw: 0 - 90 = -90, which is 270 round the
        // circle, and DirectionFor gives 254 there, not the 0 it gives at 90.
        EXPECT_EQ(SoundAt(0)->pan, 254) << "visit " << visit << ": a sound 90 degrees off the view pans to one side";
        list.StopAll();
    }
    EXPECT_EQ(game.opens["sea.mp3"], 2);
}

TEST(SfxListTest, PanAndVolumeFollowTheAngleFromTheView)
{
    struct Case {
        f32 degrees;
        i32 pan;
        f32 factor;
    };
    // Pan falls from 128 to 0 at 90 degrees, returns to 128 at 180 and rises to 254 at 270. The
    // factor stays 1 up to 90 degrees either side of the view and drops evenly to 0.5 behind it,
    // so 135 gives 0.75.
    const Case cases[] = {
        {0.0f, 128, 1.0f},   {45.0f, 64, 1.0f},   {90.0f, 0, 1.0f},     {135.0f, 64, 0.75f},
        {180.0f, 128, 0.5f}, {225.0f, 192, 0.75f}, {270.0f, 254, 1.0f}, {315.0f, 192, 1.0f},
        {359.0f, 130, 1.0f},
    };
    for (const Case& c : cases) {
        const SfxList::Direction direction = SfxList::DirectionFor(c.degrees);
        EXPECT_EQ(direction.pan, c.pan) << c.degrees;
        EXPECT_FLOAT_EQ(direction.factor, c.factor) << c.degrees;
    }
}

TEST(SfxListTest, EffectsTakeTheirPositionAsDefaultIdAndTheirAttributes)
{
    TiXmlDocument document;
    // The element that is not an fx takes no position, so b.mp3 gets id 1 and not 2. The mixed
    // case of FALSE and True must not matter, and c.mp3 may repeat id 0.
    document.Parse(R"(<effects><fx file="a.mp3"/><other/><fx file="b.mp3" loop="FALSE" active="no" dir="0,90,0"/>)"
                   R"(<fx file="c.mp3" id="0" loop="True"/></effects>)");
    SfxList list;
    list.Load(document.RootElement());
    // Stops the test on a wrong count, since the loop below uses the list's count to index the
    // three cases.
    ASSERT_EQ(list.Count(), 3);
    struct Case {
        i32 id;
        const char* file;
        bool loop;
        bool active;
        bool hasDir;
        f32 yaw;
    };
    const Case cases[] = {
        {0, "a.mp3", true, true, false, 0.0f},
        {1, "b.mp3", false, false, true, 90.0f},
        {0, "c.mp3", true, true, false, 0.0f},
    };
    for (i32 index = 0; index < list.Count(); ++index) {
        const SfxList::Entry& entry = list.At(index);
        const Case& c = cases[index];
        EXPECT_EQ(entry.id, c.id) << index;
        EXPECT_STREQ(entry.file, c.file) << index;
        EXPECT_EQ(entry.loop, c.loop) << index;
        EXPECT_EQ(entry.active, c.active) << index;
        EXPECT_EQ(entry.hasDir, c.hasDir) << index;
        EXPECT_FLOAT_EQ(entry.dir[1], c.yaw) << index;
    }
}

}  // namespace
