/*
 * Drives the phone through messages, calls, busy dialling, reset and saving, and checks its state
 * and the calls it makes on the game. The fake game opens real effect sounds, and a test ends them
 * by hand; most steps of the phone wait for such an end, for a button or for the end of a video.
 * Videos run through a MoviePlayer with a fake decoder, clock and sound. Save sections are built
 * byte by byte, so that older versions can be loaded and the number of bytes read can be checked.
 */
#include "audio/Sound.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "movie/MoviePlayer.h"
#include "platform/SaveValues.h"
#include "tests/game/GameMediaFixture.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/platform/files/StringStream.h"
#include "tests/support/HangGuard.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The game whose effect sounds are the tone, played on the offline device until a test ends them.
class SoundingGame final : public FakeGame {
public:
    // Records the call like the base class, then opens the sound and remembers its slot under the
    // name. Playing and End reach through that slot, so a test's effect files have to exist before
    // the phone asks for them.
    SoundSlot* OpenFxSound(const char* sound) override
    {
        FakeGame::OpenFxSound(sound);
        SoundSlot* slot = g_soundManager->OpenFile((std::string("level_00\\Fx\\") + sound).c_str(), kSoundNoise, false);
        slots[sound] = slot;
        return slot;
    }
    void PauseMusic() override
    {
        FakeGame::PauseMusic();
        // Keeps the flag in step with the call, so a phone that is opened again finds the music
        // already paused.
        musicPaused = true;
    }
    bool Playing(const std::string& sound) const
    {
        // A sound that was never opened counts as not playing.
        const auto found = slots.find(sound);
        return found != slots.end() && found->second->sound->IsPlaying();
    }
    // The sound ends and its end is polled.
    void End(const std::string& sound)
    {
        // The lookup keeps operator[] from adding an empty slot for an unknown name. The poll runs
        // either way, so ends that are still waiting are delivered even if this sound was never
        // opened.
        if (slots.count(sound) != 0) {
            slots[sound]->sound->Stop();
        }
        g_soundManager->PollCompletions();
    }
    // Holds the slot opened last for each name; an entry stays after its sound has ended.
    std::map<std::string, SoundSlot*> slots;
};

// "hello" has three pages for the paging test and "short" has one. "boss" dials by itself because
// of autocall, while "shop" waits for the green button and is the one call in the busy list. The
// unknown element must not disturb loading.
constexpr const char* kPhoneXml =
    R"(<sms name="hello"><page image="p0.kim"/><page image="p1.kim"/><page image="p2.kim"/></sms>)"
    R"(<sms name="short"><page image="p0.kim"/></sms>)"
    R"(<call_in name="mom" video="mom.kmv"/>)"
    R"(<call_out name="shop" video="shop.kmv"/>)"
    R"(<call_out name="boss" video="boss.kmv" autocall="TRUE"/>)"
    R"(<busy><call name="shop"/></busy><unknown/>)";

class PhoneTest : public GameMediaFixture {
protected:
    // The phone gets a factory for its movie player. The factory uses the fixture's track, log and
    // clock, and ignores the sound it is handed.
    PhoneTest()
        : phone([this](Sound*, const bool halfHeight) {
              return std::make_unique<MoviePlayer>(&track, halfHeight,
                                                   std::make_unique<movie_test::FakeVideoDecoder>(log), clock);
          })
    {
        // The sounding game takes the place of the fixture's own game, so it has to be set before
        // the phone is used.
        g_game = &sounding;
        g_notebook = &notebook;
        input.EnableKeyQueue(true);
        const std::string tone = Fixture("tone.mp3");
        for (const char* sound : {"telefon_sms.mp3", "telefon_csorog.mp3", "telefon_tarcsaz.mp3", "vonal_kicsorog.mp3",
                                  "vonal_foglalt.mp3"}) {
            data.Write(std::string("level_00/Fx/") + sound, tone);
        }
        const std::vector<u8> movie = movie_test::FakeMovieBytes(32, 16, 25, 5, 5);
        for (const char* call : {"mom.kmv", "shop.kmv", "boss.kmv"}) {
            data.Write(std::string("level_00/Movie/Telefon/") + call, std::string(movie.begin(), movie.end()));
        }
        data.Write("Level_00/Phone/phone.xml", kPhoneXml);
        // The note has the same id as the message "hello"; finishing that message is what finds
        // it.
        data.Write("Level_00/notebook.xml", R"(<note id="hello"/>)");
        notebook.LoadFile();
        phone.LoadFile();
        sounding.DeclareVariable(Phone::kNumberVariable, 1);
        // A note found during a test is stored with this day.
        sounding.DeclareVariable("day", 2);
        sounding.DeclareVariable("heard", 0);
    }
    ~PhoneTest() override { g_notebook = nullptr; }

    // Updates the phone until it leaves the video state or the guard expires. Running out of time
    // is not reported here, so the tests check afterwards what the end of the video should have
    // caused.
    void RunVideoToEnd()
    {
        for (const HangGuard guard; !guard.Expired() && phone.State() == PhoneState::CallVideo;) {
            phone.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    SoundingGame sounding;
    Notebook notebook;
    movie_test::FakeMovieClock clock;
    movie_test::FakeSound track;
    movie_test::DecoderLog log;
    // Declared last, so the clock, track and log that its movie player uses are built before it
    // and destroyed after it.
    Phone phone;
};

TEST_F(PhoneTest, AThreePageMessageIsReadPagedAndFinished)
{
    phone.ReceiveSms("HELLO", "heard", nullptr, "after_sms");
    EXPECT_TRUE(sounding.Playing("telefon_sms.mp3"));
    // The message does not count as waiting until its tone has ended; up to then the phone stays
    // idle.
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    sounding.End("telefon_sms.mp3");
    EXPECT_EQ(phone.State(), PhoneState::SmsWaiting);
    EXPECT_TRUE(sounding.WasCalled("OpenPhone()"));
    struct Press {
        char button;
        PhoneState state;
        i32 page;
    };
    // Green opens page 0 and scrolling goes on to 1 and 2. From the last page scrolling steps back
    // to 1, and green then moves forward to 2 again.
    const std::vector<Press> presses = {{'g', PhoneState::ReadingSms, 0}, {'s', PhoneState::ReadingSms, 1},
                                        {'s', PhoneState::ReadingSms, 2}, {'s', PhoneState::ReadingSms, 1},
                                        {'g', PhoneState::ReadingSms, 2}};
    for (const Press& press : presses) {
        press.button == 'g' ? phone.PressGreen() : phone.ScrollPage();
        EXPECT_EQ(phone.State(), press.state);
        EXPECT_EQ(phone.Page(), press.page);
    }
    sounding.ClearCalls();
    // Green on the last page finishes the message: the variable is set to 1, the function is
    // called, the phone closes and the note is found.
    phone.PressGreen();
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    EXPECT_EQ(sounding.Variable("heard"), 1);
    EXPECT_TRUE(sounding.WasCalled("CallFunction(after_sms)"));
    EXPECT_TRUE(sounding.WasCalled("ClosePhone()"));
    EXPECT_TRUE(sounding.WasCalled("FlashMenuButton(note)"));
    ASSERT_EQ(notebook.Found().size(), 1u);
    EXPECT_EQ(notebook.Found()[0].day, 2u);
}

TEST_F(PhoneTest, AnIncomingCallRingsUntilAnsweredAndFinishesWithItsVideo)
{
    phone.ReceiveCall("mom", nullptr, nullptr, "after_call");
    EXPECT_EQ(phone.State(), PhoneState::Ringing);
    EXPECT_TRUE(sounding.Playing("telefon_csorog.mp3"));
    phone.PressRed();
    EXPECT_EQ(phone.State(), PhoneState::Ringing) << "an incoming call can only be answered";
    phone.PressGreen();
    EXPECT_EQ(phone.State(), PhoneState::CallVideo);
    EXPECT_FALSE(sounding.Playing("telefon_csorog.mp3"));
    EXPECT_TRUE(phone.Video().IsOpen());
    // The call is finished by the end of its video, not by the answer, so the function is looked
    // for after this.
    RunVideoToEnd();
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    EXPECT_TRUE(sounding.WasCalled("CallFunction(after_call)"));
    EXPECT_TRUE(sounding.WasCalled("HideSubtitle()"));
}

TEST_F(PhoneTest, OutgoingCallsDialRingOutAndPlayTheirVideo)
{
    struct Case {
        const char* call;
        bool pressGreen;
        PhoneState waiting;
    };
    // One phone serves both cases, so the first call has to end idle before the second is
    // received. "shop" needs the green button, while "boss" is already dialling.
    for (const Case& entry : {Case{"shop", true, PhoneState::CallWaitingToDial}, Case{"boss", false, PhoneState::AutoDialling}}) {
        SCOPED_TRACE(entry.call);
        phone.ReceiveCall(entry.call, nullptr, nullptr, nullptr);
        EXPECT_EQ(phone.State(), entry.waiting);
        if (entry.pressGreen) {
            phone.PressGreen();
            EXPECT_EQ(phone.State(), PhoneState::Dialling);
        }
        // Each sound's end starts the next step: the dial tone leads to the ringing line, and that
        // leads to the video.
        sounding.End("telefon_tarcsaz.mp3");
        EXPECT_TRUE(sounding.Playing("vonal_kicsorog.mp3"));
        sounding.End("vonal_kicsorog.mp3");
        EXPECT_EQ(phone.State(), PhoneState::CallVideo);
        RunVideoToEnd();
        EXPECT_EQ(phone.State(), PhoneState::Idle);
    }
}

TEST_F(PhoneTest, ABusyDialHungUpIgnoresTheEndsOfItsStoppedSounds)
{
    // With the status cleared, opening the phone leads to a busy dial instead of a call.
    phone.SetStatus(false);
    phone.Open();
    EXPECT_EQ(phone.State(), PhoneState::BusyDial);
    phone.PressGreen();
    EXPECT_TRUE(sounding.Playing("telefon_tarcsaz.mp3"));
    sounding.ClearCalls();
    phone.PressRed();
    const std::vector<std::string> hangUp = {"ClosePhone()", "ResumeMusic()"};
    EXPECT_EQ(sounding.Calls(), hangUp);
    // Hanging up has stopped the dial tone, but its end has not been polled yet. Polling it now
    // must not start the busy tone or add to the recorded calls.
    sounding.End("telefon_tarcsaz.mp3");
    EXPECT_FALSE(sounding.Playing("vonal_foglalt.mp3"));
    EXPECT_EQ(phone.State(), PhoneState::BusyDial);
    EXPECT_EQ(sounding.Calls(), hangUp);
}

TEST_F(PhoneTest, ABusyDialLetRingEndsIdle)
{
    phone.SetStatus(false);
    phone.Open();
    phone.PressGreen();
    // Left alone, the dial tone is followed by the busy tone, and the end of that one makes the
    // phone idle.
    sounding.End("telefon_tarcsaz.mp3");
    EXPECT_TRUE(sounding.Playing("vonal_foglalt.mp3"));
    sounding.End("vonal_foglalt.mp3");
    EXPECT_EQ(phone.State(), PhoneState::Idle);
}

TEST_F(PhoneTest, OpeningWithoutTheNumberResetsToIdleAndStopsTheRing)
{
    phone.ReceiveCall("mom", nullptr, nullptr, nullptr);
    ASSERT_TRUE(sounding.Playing("telefon_csorog.mp3"));
    // The number is taken away while the phone rings, so opening it has to drop the call and
    // silence the ring.
    sounding.DeclareVariable(Phone::kNumberVariable, 0);
    phone.Open();
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    EXPECT_FALSE(sounding.Playing("telefon_csorog.mp3"));
}

TEST_F(PhoneTest, TheIdlePhoneWithItsStatusSetPlacesABusyListCall)
{
    phone.Open();
    EXPECT_EQ(phone.State(), PhoneState::CallWaitingToDial);
    // The busy list holds a single call, so the choice is certain.
    EXPECT_STREQ(phone.CurrentCall()->name, "shop");
}

TEST_F(PhoneTest, TheMusicPauseIsReadOnlyOnTheFirstOpen)
{
    phone.Open();
    phone.ReceiveCall("mom", nullptr, nullptr, nullptr);
    // By now the phone itself has paused the music. If this opening read the pause again, it would
    // take the music for paused beforehand and not resume it at the end.
    phone.Open();
    sounding.ClearCalls();
    phone.PressGreen();
    RunVideoToEnd();
    EXPECT_TRUE(sounding.WasCalled("ResumeMusic()")) << "the music the phone paused comes back";
}

TEST_F(PhoneTest, UnknownNamesAreIgnored)
{
    phone.ReceiveSms("nobody", "heard", nullptr, nullptr);
    phone.ReceiveCall("nobody", nullptr, nullptr, nullptr);
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    EXPECT_EQ(phone.CurrentSms(), nullptr);
    // An unknown message must not even start its tone.
    EXPECT_FALSE(sounding.WasCalled("OpenFxSound(telefon_sms.mp3)"));
}

// What the phone is doing when it is reset, for a game that starts anew.
struct ResetCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing and get the
    // phone as an argument.
    void (*start)(Phone& phone);
};

// The cases stop the phone at different points: while it rings, before the message tone has ended,
// and during a video. The last one also clears the status, so the reset has to set it to true
// again.
const ResetCase kResetCases[] = {
    {"RingingCall", [](Phone& phone) { phone.ReceiveCall("mom", "heard", nullptr, "after"); }},
    {"MessageOnItsWay", [](Phone& phone) { phone.ReceiveSms("hello", "heard", nullptr, "after"); }},
    {"CallVideoPlayingStatusCleared",
     [](Phone& phone) {
         phone.SetStatus(false);
         phone.ReceiveCall("mom", "heard", nullptr, "after");
         phone.PressGreen();
     }},
};

class PhoneReset : public PhoneTest, public testing::WithParamInterface<ResetCase> {};

TEST_P(PhoneReset, LeavesThePhoneAsItStartsAndIgnoresWhatWasUnderWay)
{
    GetParam().start(phone);
    phone.Reset();
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    EXPECT_EQ(phone.CurrentSms(), nullptr);
    EXPECT_EQ(phone.CurrentCall(), nullptr);
    EXPECT_TRUE(phone.Status());
    EXPECT_EQ(phone.ShownImage(), "");
    EXPECT_FALSE(phone.Video().IsOpen());
    EXPECT_FALSE(sounding.Playing("telefon_csorog.mp3")) << "the ring stops";
    // The end of a sound started before changes nothing.
    sounding.End("telefon_sms.mp3");
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    sounding.ClearCalls();
    // Red after a reset must not finish the dropped call or message: "heard" stays 0 and the
    // function is not called.
    phone.PressRed();
    EXPECT_EQ(phone.State(), PhoneState::Idle);
    EXPECT_EQ(sounding.Variable("heard"), 0);
    EXPECT_FALSE(sounding.WasCalled("CallFunction(after)"));
    EXPECT_TRUE(notebook.Found().empty());
    // The messages and calls are still there.
    phone.ReceiveSms("short", nullptr, nullptr, nullptr);
    // The reset drops what was going on but keeps the loaded table, so "short" can be received
    // without another LoadFile.
    sounding.End("telefon_sms.mp3");
    EXPECT_EQ(phone.State(), PhoneState::SmsWaiting);
}

INSTANTIATE_TEST_SUITE_P(WhileUnderWay, PhoneReset, testing::ValuesIn(kResetCases),
                         [](const testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

// Builds a save section: version, state, the texts in order and, if the status is not negative,
// one status byte. A status of -1 leaves the byte out, as in version 0xF0F0.
std::string Section(const u32 version, const u32 state, const std::vector<std::string>& texts, const int status)
{
    StringStream stream;
    WriteU32(stream, version);
    WriteU32(stream, state);
    for (const std::string& text : texts) {
        WriteSaveText(stream, text.c_str());
    }
    if (status >= 0) {
        WriteU8(stream, static_cast<u8>(status));
    }
    return stream.Text();
}

struct SectionCase {
    const char* name;
    std::string bytes;
    PhoneState state;
    bool status;
    // The stream position expected after loading, counted from the start of the section.
    u32 consumed;
};

class PhoneSection : public PhoneTest, public testing::WithParamInterface<SectionCase> {};

TEST_P(PhoneSection, RestoresTheStoredStateAndStatus)
{
    const SectionCase& entry = GetParam();
    // The extra text stands for whatever follows in a save; reading too far would move the
    // position into it.
    StringStream stream(entry.bytes + "tail");
    ASSERT_TRUE(phone.Load(stream));
    EXPECT_EQ(phone.State(), entry.state);
    EXPECT_EQ(phone.Status(), entry.status);
    EXPECT_EQ(stream.Tell(), entry.consumed);
}

// A text takes 2 bytes of length, its characters and a closing zero, so "hello" takes 8 and an
// empty text 3. After the 8 bytes of version and state, 0xF0F0 has three texts, 0xF0F1 adds the
// status byte, and 0xF0F2 adds a fourth text for the function. The busy section has no texts and
// takes 8 + 1 = 9 bytes. A message that no longer exists is still read to its end, 8 + 7 + 9 + 1 =
// 25 bytes, and leaves the phone idle. An unknown version consumes nothing.
INSTANTIATE_TEST_SUITE_P(
    Versions, PhoneSection,
    testing::Values(
        SectionCase{"F0F0WaitingMessage", Section(0xF0F0, 1, {"hello", "heard", ""}, -1), PhoneState::SmsWaiting, true, 8 + 8 + 8 + 3},
        SectionCase{"F0F1WaitingCall", Section(0xF0F1, 3, {"shop", "", ""}, 0), PhoneState::CallWaitingToDial, false, 8 + 7 + 3 + 3 + 1},
        SectionCase{"F0F2Busy", Section(0xF0F2, 8, {}, 0), PhoneState::BusyDial, false, 9},
        SectionCase{"F0F2WaitingMessage", Section(0xF0F2, 1, {"short", "", "", "fn"}, 1), PhoneState::SmsWaiting, true, 8 + 8 + 3 + 3 + 5 + 1},
        SectionCase{"MessageGone", Section(0xF0F2, 1, {"gone", "", "", ""}, 1), PhoneState::Idle, true, 8 + 7 + 9 + 1},
        SectionCase{"CallVideoWithoutItsCall", Section(0xF0F2, 5, {}, 1), PhoneState::Idle, true, 9},
        SectionCase{"UnknownVersion", Section(0xF0F3, 1, {}, -1), PhoneState::Idle, true, 0}),
    [](const testing::TestParamInfo<SectionCase>& info) { return info.param.name; });

TEST_F(PhoneTest, AWaitingMessageIsSavedWithItsActionsAndReceivedAgainOnLoading)
{
    phone.ReceiveSms("hello", "heard", "nar", nullptr);
    sounding.End("telefon_sms.mp3");
    StringStream stream;
    ASSERT_TRUE(phone.Save(stream));
    // The texts are the message, its variable, its narration and its function; the null function
    // is written as an empty text.
    EXPECT_EQ(stream.Text(), Section(0xF0F2, 1, {"hello", "heard", "nar", ""}, 1));
    Phone restored;
    // The second phone needs its own LoadFile before Load, because the section holds only the
    // message's name and the message is looked up by it.
    restored.LoadFile();
    stream.Seek(0, kSeekFromStart);
    ASSERT_TRUE(restored.Load(stream));
    EXPECT_EQ(restored.State(), PhoneState::SmsWaiting);
    EXPECT_STREQ(restored.CurrentSms()->name, "hello");
}

}  // namespace
