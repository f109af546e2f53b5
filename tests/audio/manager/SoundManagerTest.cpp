/*
 * Tests SoundManager as a whole: volume settings, slots, loading of files and completions. The
 * fixture puts the sound device into offline mode, points the global file system at the fixture
 * sounds and provides a settings path. A test that needs settings writes them before it makes a
 * manager, which reads them when constructed and writes them back when destroyed. Tests then move
 * playback on by rendering frames and call PollCompletions to have finished sounds reported. The
 * null device test uses a fake clock in place of rendering.
 */
#include "audio/SoundManager.h"

#include "audio/Sound.h"
#include "compat/dsound/DSoundTest.h"
#include "compat/win32/Win32Profile.h"
#include "compat/win32/Win32Time.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScratchFolder.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Works on its own copy, so the caller's string is unchanged: "a/b" comes back as "a\b", the form
// in which FileSystem is given its root here.
std::string WindowsForm(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Keeps the argument pointers in order of arrival, so a test can check which completions fired and
// in what sequence. The pointers are stored and never followed, so null or the address of a local
// will do.
class RecordingCallback : public ICallback {
public:
    void Notify(void* arg) override { notified.push_back(arg); }
    void Cancel(void* arg) override { cancelled.push_back(arg); }

    std::vector<void*> notified;
    std::vector<void*> cancelled;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a manager exists, so that its device opens in offline mode and no hardware is
        // needed.
        DirectSoundTestOptions options;
        options.offline = true;
        SetDirectSoundTestOptions(options);
        iniPath = (TestScratchFolder() / "settings.ini").string();
        fileSystem = std::make_unique<FileSystem>(
            WindowsForm(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound").c_str());
        g_fileSystem = fileSystem.get();
    }

    // gtest runs this before the fixture's members are destroyed, so the global is cleared while
    // fileSystem still lives. It also clears a pointer to a FileSystem local to a test body, and
    // resets options a test has changed, so neither carries over into the next test.
    void TearDown() override
    {
        g_fileSystem = nullptr;
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
    }

    void WriteIni(const std::string& text) const
    {
        // Opening the stream truncates the file, so the text replaces all earlier settings, and
        // binary mode keeps "\r\n" as given. The temporary stream closes at the end of the
        // statement, so the text is in the file before a manager reads it.
        std::ofstream(iniPath, std::ios::binary) << text;
    }

    std::string ReadIni(const char* key) const
    {
        char value[256] = {};
        GetPrivateProfileStringA("SOUND", key, "<none>", value, sizeof(value), iniPath.c_str());
        return value;
    }

    std::unique_ptr<SoundManager> MakeManager() const
    {
        return std::make_unique<SoundManager>(nullptr, iniPath.c_str());
    }

    // Rendering is what carries an offline sound to its end. The limit of 200 blocks, 819200
    // frames, keeps a sound that never stops from hanging the test; the checks after the call then
    // fail instead.
    static void RenderUntilQuiet(const Sound& sound)
    {
        std::vector<std::int16_t> out(4096 * 2);
        for (int i = 0; i < 200 && sound.IsPlaying(); ++i) {
            RenderDirectSoundOffline(out.data(), 4096);
        }
    }

    std::string iniPath;
    std::unique_ptr<FileSystem> fileSystem;
};

// The inner scope ends the manager's life, which is the moment the settings are written: "Music"
// is still absent inside the scope and reads 32 after it. The Display section must survive, since
// the write may touch only the manager's own keys.
TEST_F(SoundManagerTest, MissingSectionGivesDefaultsWrittenBackAtShutDown)
{
    WriteIni("[Display]\r\nFullScr=1\r\n");
    {
        const auto manager = MakeManager();
        ASSERT_TRUE(manager->IsReady());
        const i32 expected[] = {32, 48, 48, 48};
        for (i32 category = 0; category < 4; ++category) {
            EXPECT_EQ(manager->GetCategoryVolume(category), expected[category]) << category;
        }
        EXPECT_EQ(ReadIni("Music"), "<none>");
    }
    EXPECT_EQ(ReadIni("Music"), "32");
    EXPECT_EQ(ReadIni("Noise"), "48");
    EXPECT_EQ(ReadIni("Speech"), "48");
    EXPECT_EQ(ReadIni("Movie"), "48");
    char fullScreen[16] = {};
    GetPrivateProfileStringA("Display", "FullScr", "", fullScreen, sizeof(fullScreen), iniPath.c_str());
    EXPECT_STREQ(fullScreen, "1");
}

// Music=90 is cut to 64, Noise=-5 is raised to 0 and the word "loud" reads as 0. What is written
// back is the volume in use and not the text that was read, so a bad setting is corrected in the
// file after one run, and a volume changed by SetCategoryVolume replaces the loaded one.
TEST_F(SoundManagerTest, ValuesAreClampedAndTextReadsAsZero)
{
    WriteIni("[SOUND]\r\nMusic=90\r\nNoise=-5\r\nSpeech=loud\r\nMovie=20\r\n");
    {
        const auto manager = MakeManager();
        EXPECT_EQ(manager->GetCategoryVolume(kSoundMusic), 64);
        EXPECT_EQ(manager->GetCategoryVolume(kSoundNoise), 0);
        EXPECT_EQ(manager->GetCategoryVolume(kSoundSpeech), 0);
        EXPECT_EQ(manager->GetCategoryVolume(kSoundMovie), 20);
        manager->SetCategoryVolume(kSoundMovie, 33);
    }
    EXPECT_EQ(ReadIni("Music"), "64");
    EXPECT_EQ(ReadIni("Speech"), "0");
    EXPECT_EQ(ReadIni("Movie"), "33");
}

// Values no slider could set are brought to the nearer end of 0..64, values that are no number
// read as 0, and standard error says so.
TEST_F(SoundManagerTest, VolumesOutsideTheSlidersAreBroughtIntoRangeAndSaid)
{
    struct VolumeCase {
        const char* value;
        i32 expected;
        const char* said;  // null when nothing is said
    };
    constexpr const char* kOutside = " is outside what the game can use; ";
    constexpr const char* kNotUnderstood = " is not understood; ";
    // The long numbers lie outside the range of a 32-bit integer, the first outside 64 bits too,
    // and must still go to the nearer end instead of wrapping round. "1e30" gives 1 with nothing
    // said, because reading stops at the "e"; "nan" and "inf" do not start with a digit and are
    // not understood.
    const VolumeCase cases[] = {
        {"99999999999999999999", 64, kOutside},
        {"65", 64, kOutside},
        {"-2147483649", 0, kOutside},
        {"-1", 0, kOutside},
        {"nan", 0, kNotUnderstood},
        {"inf", 0, kNotUnderstood},
        {"abc", 0, kNotUnderstood},
        {"", 0, kNotUnderstood},
        {"1e30", 1, nullptr},
        {"64", 64, nullptr},
        {"0", 0, nullptr},
    };
    for (const VolumeCase& test : cases) {
        // The manager of the round before wrote its settings back when it was destroyed, so the
        // file has to be replaced for each value.
        WriteIni(std::string("[SOUND]\r\nNoise=") + test.value + "\r\n");
        // The message comes while the manager is constructed, so only that step is captured. The
        // output is compared in full below, which also shows that the absent Music key falls back
        // to 32 without a word.
        testing::internal::CaptureStderr();
        const auto manager = MakeManager();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager->GetCategoryVolume(kSoundNoise), test.expected) << test.value;
        EXPECT_EQ(manager->GetCategoryVolume(kSoundMusic), 32) << test.value;
        const std::string line = test.said == nullptr ? "" : std::string("caldrevin: the setting [SOUND] Noise=") +
                                 test.value + test.said + std::to_string(test.expected) + " is used instead\n";
        EXPECT_EQ(err, line) << test.value;
    }
}

// The limit is counted per category: with 50 Noise slots taken, Music still gives one. OpenFile
// draws on the same slots as CreateSlot, so it is refused as well. A new slot starts at its
// category's volume, 48 for Noise and 32 for Music.
TEST_F(SoundManagerTest, FiftyFirstSlotOfACategoryIsRefusedWhileOthersStillGiveSlots)
{
    const auto manager = MakeManager();
    std::vector<SoundSlot*> taken;
    for (int i = 0; i < 50; ++i) {
        SoundSlot* slot = manager->CreateSlot(kSoundNoise, false);
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->volume, 48);
        taken.push_back(slot);
    }
    EXPECT_EQ(manager->CreateSlot(kSoundNoise, true), nullptr);
    EXPECT_EQ(manager->OpenFile("short44s.mp3", kSoundNoise, false), nullptr);
    SoundSlot* music = manager->CreateSlot(kSoundMusic, true);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->volume, 32);
    // The other 49 slots are still held, so the freed one is the only one left and CreateSlot has
    // to return the same pointer. It is then in use again, and the loop below rightly releases it
    // with the rest.
    manager->ReleaseSlot(taken[7]);
    EXPECT_EQ(manager->CreateSlot(kSoundNoise, false), taken[7]);
    for (SoundSlot* slot : taken) {
        manager->ReleaseSlot(slot);
    }
    manager->ReleaseSlot(music);
}

TEST_F(SoundManagerTest, CategoryVolumeChangeScalesItsSlots)
{
    const auto manager = MakeManager();
    SoundSlot* slot = manager->CreateSlot(kSoundNoise, false);
    SoundSlot* other = manager->CreateSlot(kSoundSpeech, false);
    slot->volume = 40;
    // A slot keeps its share of the category volume: 40 of 48 becomes 40 * 24 / 48 = 20. The
    // Speech slot is in another category and stays at 48.
    manager->SetCategoryVolume(kSoundNoise, 24);
    EXPECT_EQ(slot->volume, 20);
    EXPECT_EQ(other->volume, 48);
    manager->SetCategoryVolume(kSoundNoise, 0);
    EXPECT_EQ(slot->volume, 0);
    // At category volume 0 the slot's old share is lost and cannot be worked out by division, so
    // the slot takes the new category volume, 30, as it is.
    manager->SetCategoryVolume(kSoundNoise, 30);
    EXPECT_EQ(slot->volume, 30);
    manager->SetSlotVolume(0.5f, slot, kSoundNoise);
    EXPECT_EQ(slot->volume, 15);
    manager->ReleaseSlot(slot);
    manager->ReleaseSlot(other);
}

// The loudest sample of the next rendered frames of the offline mixer.
int PeakOfNextFrames()
{
    std::vector<std::int16_t> out(4096 * 2);
    int peak = 0;
    for (int i = 0; i < 4; ++i) {
        RenderDirectSoundOffline(out.data(), 4096);
        for (const std::int16_t sample : out) {
            // Widened to int, because the magnitude of -32768 is 32768, which a 16-bit sample
            // cannot hold.
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
    }
    return peak;
}

TEST_F(SoundManagerTest, ScaledVolumesAreHeardLowerUntilRestoredAndSpareMovieTracks)
{
    struct Case {
        i32 category;
        bool scaled;
    };
    for (const Case& entry : {Case{kSoundMusic, true}, Case{kSoundNoise, true}, Case{kSoundSpeech, true},
                              Case{kSoundMovie, false}}) {
        const auto manager = MakeManager();
        SoundSlot* slot = manager->OpenFile("tone44s.mp3", entry.category, false);
        ASSERT_NE(slot, nullptr);
        slot->sound->Play(true);
        // The first window of 16384 frames after each change is thrown away, so that the peak is
        // measured once the new level has settled.
        PeakOfNextFrames();
        const int full = PeakOfNextFrames();
        // Without an audible tone the Movie checks would pass on silence, where 0 equals 0.
        ASSERT_GT(full, 1000) << entry.category;

        manager->ScaleVolumes(0.25f);
        PeakOfNextFrames();
        const int scaled = PeakOfNextFrames();
        if (entry.scaled) {
            // With a full peak of 10000 the scaled one must stay below 7500. The bound is loose,
            // so the check does not depend on the exact curve from volume to amplitude.
            EXPECT_LT(scaled, full * 3 / 4) << entry.category;
        } else {
            EXPECT_EQ(scaled, full) << entry.category;
        }
        manager->RestoreVolumes();
        PeakOfNextFrames();
        EXPECT_EQ(PeakOfNextFrames(), full) << entry.category;
        EXPECT_EQ(slot->volume, manager->GetCategoryVolume(entry.category)) << entry.category;
        manager->ReleaseSlot(slot);
    }
}

// The manager is destroyed by hand while callback is still in scope, so the checks after it can
// see whether shutdown called back. It must not: a pending completion is dropped with neither
// Notify nor Cancel. Waiting for the stream to play first makes sure that a running stream is what
// gets stopped.
TEST_F(SoundManagerTest, ShuttingDownWithSlotsOpenReleasesThemAndStopsTheStreams)
{
    auto manager = MakeManager();
    SoundSlot* stream = manager->OpenFile("short44s.mp3", kSoundMusic, true);
    SoundSlot* memory = manager->OpenFile("short44s.mp3", kSoundNoise, false);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(memory, nullptr);
    stream->sound->Play(true);
    memory->sound->Play(true);
    RecordingCallback callback;
    ASSERT_TRUE(manager->PlayAndNotify(memory, &callback, nullptr));
    ASSERT_TRUE(WaitUntilPlaying(*stream->sound));
    // The sanitizers see a stream thread that outlives the device, and sounds never destroyed.
    manager.reset();
    EXPECT_TRUE(callback.notified.empty());
    EXPECT_TRUE(callback.cancelled.empty());
}

// Both failures return null, one asked for as a stream and one in memory, and the category stays
// usable: the next OpenFile for Speech succeeds. The duration shows that the slot really holds the
// sound.
TEST_F(SoundManagerTest, FileThatDoesNotLoadLeavesTheSlotFree)
{
    const auto manager = MakeManager();
    EXPECT_EQ(manager->OpenFile("nosync.bin", kSoundSpeech, true), nullptr);
    EXPECT_EQ(manager->OpenFile("missing.mp3", kSoundSpeech, false), nullptr);
    SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundSpeech, false);
    ASSERT_NE(slot, nullptr);
    EXPECT_GT(slot->sound->GetDuration(), 0.5f);
    manager->ReleaseSlot(slot);
}

// A sound that does not load is named once on standard error with the reason, streamed or in
// memory; a name's control characters are written escaped. A sound that loads says nothing.
TEST_F(SoundManagerTest, AFileThatDoesNotLoadIsNamedOnceWithTheReason)
{
    const std::filesystem::path folder = TestScratchFolder() / "sounds";
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const char* name, const std::vector<u8>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("short44s.mp3", sound_test::FixtureBytes("short44s.mp3"));
    // The two sizes lead to different refusals. The 200 KiB file is smaller than the mebibyte that
    // is searched and is judged as a whole, while the 2 MiB file runs past it, so its message
    // speaks of the first mebibyte only.
    write("zeros200k.mp3", std::vector<u8>(200 << 10, 0));
    write("zeros2m.mp3", std::vector<u8>(2 << 20, 0));
    const std::vector<u8> riff = {'R', 'I', 'F', 'F', 20, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 4, 0, 0, 0, 1,
                                  0, 1, 0};
    write("nodata.wav", riff);
    std::vector<u8> pcm = riff;
    // The same header with a data chunk added gets past the missing-chunk refusal and is turned
    // down for its contents: a run of 0x11 bytes holds no MPEG frame, which has to begin with
    // 0xFF.
    pcm.insert(pcm.end(), {'d', 'a', 't', 'a', 0, 16, 0, 0});
    pcm.resize(pcm.size() + 4096, 0x11);
    write("pcm.wav", pcm);
    write("free.mp3", sound_test::FixtureBytes("free320k44s.mp3"));
    FileSystem files(WindowsForm(folder.string()).c_str());
    // The global now points at a local, which must outlive the manager that loads through it. The
    // manager is declared later and so is destroyed first; TearDown then clears the pointer.
    g_fileSystem = &files;
    const struct {
        // The name asked for, while said is its spelling in the message. They differ only for the
        // name with an escape character, which printed raw could act as a command to the terminal.
        const char* name;
        const char* said;
        const char* why;
    } cases[] = {
        {"zeros200k.mp3", "zeros200k.mp3", "its bytes are no MPEG audio"},
        {"zeros2m.mp3", "zeros2m.mp3", "no MPEG audio frame begins in its first mebibyte"},
        {"nodata.wav", "nodata.wav", "the RIFF file has no \"data\" chunk"},
        {"pcm.wav", "pcm.wav", "its bytes are no MPEG audio"},
        {"free.mp3", "free.mp3", "it is MPEG audio of a free bitrate, which the game does not play"},
        {"missing.mp3", "missing.mp3", "the file cannot be opened"},
        {"gone\x1b[2J.mp3", "gone\\x1b[2J.mp3", "the file cannot be opened"},
    };
    const auto manager = MakeManager();
    for (const auto& c : cases) {
        for (const bool streamed : {false, true}) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(manager->OpenFile(c.name, kSoundSpeech, streamed), nullptr) << c.said;
            const std::string said = testing::internal::GetCapturedStderr();
            const std::string line = std::string("caldrevin: the sound \"") + c.said + "\" is not loaded: " + c.why;
            // The message has to open the output, and the search from position 1 shows that it
            // does not come again. The newline count rules out a second message with other
            // wording.
            EXPECT_EQ(said.find(line), 0u) << said;
            EXPECT_EQ(said.find(line, 1), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
    testing::internal::CaptureStderr();
    SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundSpeech, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(slot, nullptr);
    manager->ReleaseSlot(slot);
}

// A memory sound whose frames decode to more than a sound held in memory may take is refused and
// named once, by what it would take: 13 minutes at 32 kbit/s, 44100 Hz stereo. Streamed, it loads.
TEST_F(SoundManagerTest, AMemorySoundPastItsBoundIsRefusedAndNamedOnce)
{
    const std::filesystem::path folder = TestScratchFolder() / "sounds";
    std::filesystem::create_directories(folder);
    const sound_heads::FrameKind kind{sound_heads::FrameVersion::kMpeg1, 3, 32, 44100};
    // Whole frames of 1152 samples: 13 * 60 * 44100 / 1152 gives 29859. Decoded to 16-bit stereo,
    // 4 bytes for each pair of samples, they take 29859 * 1152 * 4 = 137590272 bytes, just over
    // the bound of 134217728. The file itself is only about 3 MB at 32 kbit/s, so the refusal has
    // to come from the decoded size.
    const int frames = 13 * 60 * 44100 / 1152;
    ASSERT_GT(static_cast<u64>(frames) * 1152 * 4, u64{kLargestWholeFile});
    const sound_heads::Bytes bytes = sound_heads::SilentFrames(kind, frames);
    std::ofstream(folder / "long.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FileSystem files(WindowsForm(folder.string()).c_str());
    g_fileSystem = &files;
    const auto manager = MakeManager();
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->OpenFile("long.mp3", kSoundNoise, false), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.find("caldrevin: the sound \"long.mp3\" decodes to more than the 134217728 bytes"), 0u) << said;
    testing::internal::CaptureStderr();
    SoundSlot* const slot = manager->OpenFile("long.mp3", kSoundMusic, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(slot, nullptr);
    EXPECT_GT(slot->sound->GetDuration(), 12.0f * 60.0f);
    manager->ReleaseSlot(slot);
    // Put back before files is destroyed at the end of the test. If an ASSERT returns early,
    // TearDown clears the pointer instead.
    g_fileSystem = fileSystem.get();
    std::filesystem::remove(folder / "long.mp3");
}

TEST_F(SoundManagerTest, CompletionsFireOnceWhenTheSoundHasEnded)
{
    const auto manager = MakeManager();
    SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundNoise, false);
    ASSERT_NE(slot, nullptr);
    RecordingCallback callback;
    // Only the addresses of these two are used, to tell the completions apart in the callback.
    int first = 0;
    int second = 0;
    ASSERT_TRUE(manager->PlayAndNotify(slot, &callback, &first));
    ASSERT_TRUE(manager->PlayAndNotify(slot, &callback, &second));
    EXPECT_TRUE(slot->sound->IsPlaying());
    manager->PollCompletions();
    EXPECT_TRUE(callback.notified.empty());

    RenderUntilQuiet(*slot->sound);
    manager->PollCompletions();
    // The second poll shows that a completion is removed once it is delivered; otherwise notified
    // would hold four pointers. The two arrive in the order in which they were asked for.
    manager->PollCompletions();
    EXPECT_EQ(callback.notified, (std::vector<void*>{&first, &second}));
    EXPECT_TRUE(callback.cancelled.empty());
    manager->ReleaseSlot(slot);
}

TEST_F(SoundManagerTest, ReleasedSlotDropsEveryCompletionWithoutTellingAndIsNeverPolledAgain)
{
    const auto manager = MakeManager();
    SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundNoise, false);
    ASSERT_NE(slot, nullptr);
    RecordingCallback callback;
    ASSERT_TRUE(manager->PlayAndNotify(slot, &callback, slot));
    ASSERT_TRUE(manager->PlayAndNotify(slot, &callback, slot));
    manager->ReleaseSlot(slot);
    // The slot may still be read after its release because the manager keeps it to hand out again;
    // only its sound is gone.
    EXPECT_EQ(slot->sound, nullptr);
    manager->PollCompletions();
    EXPECT_TRUE(callback.notified.empty());
    EXPECT_TRUE(callback.cancelled.empty());
    // Released completions must give their places back. If they did not, the 2 from above and one
    // from each round would reach the limit of 50 after 48 rounds, and PlayAndNotify would refuse
    // at i = 48.
    for (int i = 0; i < 50; ++i) {
        SoundSlot* again = manager->CreateSlot(kSoundNoise, false);
        ASSERT_TRUE(manager->PlayAndNotify(again, &callback, nullptr)) << i;
        manager->ReleaseSlot(again);
    }
}

// The slot is freed by PollCompletions and not at the moment the sound ends. The first poll comes
// during playback and must leave the sound alone; the one after the end clears it, so the test
// does not release the slot itself.
TEST_F(SoundManagerTest, PlayAndReleaseFreesTheSlotAfterTheEnd)
{
    const auto manager = MakeManager();
    SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundNoise, false);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(manager->PlayAndRelease(slot));
    manager->PollCompletions();
    ASSERT_NE(slot->sound, nullptr);
    RenderUntilQuiet(*slot->sound);
    manager->PollCompletions();
    EXPECT_EQ(slot->sound, nullptr);
}

// False means only that no completion was stored, not that playback failed, so a caller that gets
// false must not wait for Notify.
TEST_F(SoundManagerTest, FiftyFirstCompletionIsRefusedButTheSoundPlays)
{
    const auto manager = MakeManager();
    SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundNoise, false);
    ASSERT_NE(slot, nullptr);
    RecordingCallback callback;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(manager->PlayAndNotify(slot, &callback, nullptr)) << i;
    }
    EXPECT_FALSE(manager->PlayAndNotify(slot, &callback, nullptr));
    EXPECT_TRUE(slot->sound->IsPlaying());
    manager->ReleaseSlot(slot);
}

// Nothing is rendered between the checks, so a sound that is not playing was paused and has not
// simply reached its end.
TEST_F(SoundManagerTest, PauseAndResumeLeaveMovieTracksAlone)
{
    const auto manager = MakeManager();
    SoundSlot* noise = manager->OpenFile("short44s.mp3", kSoundNoise, false);
    SoundSlot* movie = manager->OpenFile("short44s.mp3", kSoundMovie, false);
    ASSERT_NE(noise, nullptr);
    ASSERT_NE(movie, nullptr);
    noise->sound->Play(false);
    movie->sound->Play(false);
    manager->PauseAll();
    EXPECT_FALSE(noise->sound->IsPlaying());
    EXPECT_TRUE(movie->sound->IsPlaying());
    manager->ResumeAll();
    EXPECT_TRUE(noise->sound->IsPlaying());
    manager->ReleaseSlot(noise);
    manager->ReleaseSlot(movie);
}

// Without a sound device the manager runs on the null device, where a sound's completion comes
// when its length has passed on the engine clock: a streamed one and one in memory alike.
TEST_F(SoundManagerTest, OnTheNullDeviceCompletionsComeWhenTheLengthHasPassed)
{
    DirectSoundTestOptions options;
    options.unavailable = true;
    // Replaces the offline options from SetUp, and has to come before MakeManager so that the
    // manager finds no device.
    SetDirectSoundTestOptions(options);
    FakeClock clock;
    const auto manager = MakeManager();
    ASSERT_TRUE(manager->IsReady());
    ASSERT_EQ(manager->GetOpenDevice(), 1u);
    for (const bool streamed : {false, true}) {
        SoundSlot* slot = manager->OpenFile("short44s.mp3", kSoundSpeech, streamed);
        ASSERT_NE(slot, nullptr) << streamed;
        const f64 duration = slot->sound->GetDuration();
        RecordingCallback callback;
        ASSERT_TRUE(manager->PlayAndNotify(slot, &callback, slot)) << streamed;
        // The clock must stand still until the voice is active, or passed would count time in
        // which nothing was playing.
        sound_test::WaitUntilVoiceActive(*slot->sound);
        f64 passed = 0.0;
        // The loop goes up to 0.2 s past the length, four steps of 0.05. A stream also needs real
        // time for its thread to notice that the clock has moved, hence 20 ms a step; a sound in
        // memory needs none.
        while (callback.notified.empty() && passed < duration + 0.2) {
            manager->PollCompletions();
            clock.Advance(0.05);
            passed += 0.05;
            Sleep(streamed ? 20 : 0);
        }
        // The clock stands a little past the length: the end comes without more of it, however
        // late a loaded machine runs the stream's thread (a minute guards against a hang).
        for (i32 waited = 0; callback.notified.empty() && waited < 6000; ++waited) {
            manager->PollCompletions();
            Sleep(10);
        }
        ASSERT_EQ(callback.notified, std::vector<void*>{slot}) << streamed;
        // Since passed grows after the poll, it is one step ahead of the clock time at which the
        // completion was seen. An end more than 0.05 s too early therefore fails here.
        EXPECT_GE(passed, duration) << streamed;
        manager->ReleaseSlot(slot);
    }
}

} // namespace
