#pragma once

#include "game/SubtitledMovie.h"
#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "platform/Types.h"
#include "scene/Callback.h"

#include <memory>
#include <string>
#include <vector>

class Stream;
struct SoundSlot;

// The phone section of a save file, read without touching the phone.
struct PhoneSaveSection {
    // False for a section of another version: the phone stays as it is.
    bool knownVersion = false;
    u32 state = 0;
    // The waiting text message or call (states 1 and 3); empty texts stand for none.
    char name[kNameFieldSize] = {};
    char variable[kNameFieldSize] = {};
    char narration[kNameFieldSize] = {};
    char function[kNameFieldSize] = {};
    bool hasStatus = false;
    bool status = false;
};

struct PhoneSms {
    char name[kNameFieldSize] = {};
    // Page image file names, in order.
    std::vector<std::string> pages;
};

struct PhoneCall {
    char name[kNameFieldSize] = {};
    char video[kNameFieldSize] = {};
    bool outgoing = false;
    // An outgoing call that dials by itself.
    bool autocall = false;
};

enum class PhoneState : i32 {
    Idle = 0,
    SmsWaiting = 1,
    ReadingSms = 2,
    CallWaitingToDial = 3,
    Ringing = 4,
    CallVideo = 5,
    Dialling = 6,
    AutoDialling = 7,
    BusyDial = 8,
};

// The events the phone's sounds and call video report.
enum PhoneEvent : i32 {
    kPhoneVideoEnded = 10,
    kPhoneSmsSoundEnded = 11,
    kPhoneDialEnded = 12,
    kPhoneRingOutEnded = 13,
    kPhoneBusyDialEnded = 14,
    kPhoneBusyEnded = 15,
};

// The in-game mobile phone: text messages of page images and calls with their videos, driven by
// the interface bar's green, red and page buttons and by the ends of its sounds and videos. What a
// script attached to a message or call (a variable set, a narration, a function) runs when it has
// been read or has ended.
class Phone final : public ICallback {
public:
    static constexpr u32 kSaveVersion0 = 0xF0F0;
    static constexpr u32 kSaveVersion1 = 0xF0F1;
    static constexpr u32 kSaveVersion2 = 0xF0F2;
    static constexpr u32 kStateSmsWaiting = 1;
    static constexpr u32 kStateCallWaiting = 3;
    // The level variable that is set once the player knows the number.
    static constexpr const char* kNumberVariable = "phone_number";

    Phone();
    explicit Phone(SubtitledMovie::PlayerFactory videoPlayers);
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;
    // Releases the cached sounds and closes the video.
    ~Phone() override;

    // "Level_00\Phone\phone.xml": messages, calls and the busy list; the phone is as Reset leaves it.
    void LoadFile();
    // Idle with its status set, as the program starts it: no waiting message or call, no actions,
    // nothing on its screen; its sounds and video stop, and the ends of those started before are
    // ignored. The messages, calls and busy list stay.
    void Reset();
    // The panel opens.
    void Open();
    void Close();
    void ReceiveSms(const char* sms, const char* variable, const char* narration, const char* function);
    void ReceiveCall(const char* call, const char* variable, const char* narration, const char* function);
    void SetStatus(bool on) { status = on; }
    // The interface bar's phone panel: its green, red and page buttons, and its drawing.
    void PressGreen();
    void PressRed();
    void ScrollPage();
    void Update();
    // One of the events above.
    void OnEvent(i32 event);

    // A sound or the video has ended; stale ones, from before a hang-up, are ignored.
    void Notify(void* arg) override;

    PhoneState State() const { return state; }
    i32 Page() const { return page; }
    bool Status() const { return status; }
    const PhoneSms* CurrentSms() const { return currentSms; }
    const PhoneCall* CurrentCall() const { return currentCall; }
    // The file name of the image on the phone's screen, empty before the first.
    const std::string& ShownImage() const { return shownImage; }
    const SubtitledMovie& Video() const { return video; }

    // u32 version 0xF0F2, u32 state, the four texts in states 1 and 3, u8 status.
    bool Save(Stream& stream) const;
    // Versions 0xF0F0 to 0xF0F2; another version moves the stream back by its four bytes and
    // reads nothing more. False when the section ends early.
    static bool ReadSection(Stream& stream, PhoneSaveSection& section);
    // Restores the stored state; the waiting message or call is received again. A state that needs
    // a message or call the phone does not have is restored as idle.
    void ApplySection(const PhoneSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

private:
    struct EventAction {
        char text[kNameFieldSize] = {};
        bool set = false;
    };
    enum SoundIndex : i32 { kSmsSound, kRingSound, kDialSound, kRingOutSound, kBusySound, kSoundCount };

    void Show(const char* image);
    void ShowPage();
    SoundSlot* CachedSound(SoundIndex index);
    void PlayNotified(SoundIndex index, i32 event);
    void StopSound(SoundIndex index);
    void SetEventActions(const char* variable, const char* narration, const char* function);
    void FinishEvent();
    void PlayCallVideo();
    void FinishSms();
    void ReleaseSounds();

    std::vector<PhoneSms> messages;
    std::vector<PhoneCall> calls;
    std::vector<std::string> busyCalls;
    std::unique_ptr<TiledImage> screen;
    Sprite screenSprite;
    std::string shownImage;
    PhoneState state = PhoneState::Idle;
    const PhoneSms* currentSms = nullptr;
    const PhoneCall* currentCall = nullptr;
    i32 page = 0;
    EventAction eventVariable;
    EventAction eventNarration;
    EventAction eventFunction;
    bool status = false;
    bool musicWasPaused = false;
    bool panelOpen = false;
    // Counts hang-ups: the events of sounds started before one carry an older number.
    u32 generation = 0;
    SoundSlot* sounds[kSoundCount] = {};
    SubtitledMovie video;
};

extern Phone* g_phone;
