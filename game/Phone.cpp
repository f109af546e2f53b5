/*
 * Runs the phone as a state machine: ReceiveSms and ReceiveCall look up a record and start it, the
 * buttons move it on, and the ends of sounds and videos come back through Notify into OnEvent. A
 * sound that cannot play goes to OnEvent directly, so several steps can run inside one call; a
 * step that changes the state does so before it starts a sound or video. The generation number
 * packed into the notifications tells current ends from stale ones. LoadFile has to run before a
 * message or call can be received, because currentSms and currentCall point into the lists it
 * fills.
 */
#include "game/Phone.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "platform/FileHandle.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "compat/win32/CrtRand.h"
#include "compat/win32/Win32Time.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

Phone* g_phone = nullptr;

namespace {

constexpr const char* kPhoneFile = "Level_00\\Phone\\phone.xml";
constexpr const char* kIdleImage = "gsm.kim";
constexpr const char* kDialImage = "76_181_tarcsaz.kim";
constexpr const char* kIncomingImage = "76_181_felvesz.kim";
constexpr const char* kReadImage = "76_181_olvas.kim";
// Indexed by SoundIndex, so the order here has to match that enum: kDialSound is 2 and picks
// "telefon_tarcsaz.mp3".
constexpr const char* kSoundFiles[] = {"telefon_sms.mp3", "telefon_csorog.mp3", "telefon_tarcsaz.mp3",
                                       "vonal_kicsorog.mp3", "vonal_foglalt.mp3"};
constexpr f32 kScreenX = 76.0f;
constexpr f32 kScreenY = 181.0f;

bool IsTrue(const char* text)
{
    return text != nullptr && EqualsNoCase(text, "true");
}

// The first match wins and case is ignored, so a later record with the same name is unreachable.
// The result points into the vector and dies when the vector changes.
template <class Record>
const Record* FindByName(const std::vector<Record>& records, const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const Record& record : records) {
        if (EqualsNoCase(record.name, name)) {
            return &record;
        }
    }
    return nullptr;
}

// Packs both numbers into the one pointer-sized argument a callback carries, with the event in the
// low byte. Generation 3 and event 12 give 3 * 256 + 12 = 780; Notify splits that into 780 >> 8 =
// 3 and 780 & 0xFF = 12. Event numbers must therefore stay below 256.
void* EventArgument(const u32 generation, const i32 event)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(generation) << 8 | static_cast<std::uintptr_t>(event));
}

}  // namespace

Phone::Phone()
{
    video.SetBaseDir("level_00");
    video.SetNamedBy(kPhoneFile);
}

Phone::Phone(SubtitledMovie::PlayerFactory videoPlayers) : video(std::move(videoPlayers))
{
    video.SetBaseDir("level_00");
    video.SetNamedBy(kPhoneFile);
}

Phone::~Phone()
{
    video.Close();
    ReleaseSounds();
}

void Phone::ReleaseSounds()
{
    for (SoundSlot*& slot : sounds) {
        if (slot != nullptr && g_soundManager != nullptr) {
            g_soundManager->ReleaseSlot(slot);
        }
        // Cleared even without a sound manager, so CachedSound opens the file afresh instead of
        // handing out a dead slot.
        slot = nullptr;
    }
}

void Phone::Reset()
{
    // Raised before the sounds and the video are stopped, so an end reported while they stop
    // already fails the comparison in Notify.
    ++generation;
    for (const SoundIndex index : {kSmsSound, kRingSound, kDialSound, kRingOutSound, kBusySound}) {
        StopSound(index);
    }
    video.Close();
    state = PhoneState::Idle;
    status = true;
    currentSms = nullptr;
    currentCall = nullptr;
    page = 0;
    SetEventActions(nullptr, nullptr, nullptr);
    screen.reset();
    shownImage.clear();
    panelOpen = false;
    musicWasPaused = false;
}

void Phone::LoadFile()
{
    // Has to precede the clearing of the lists: it drops currentSms and currentCall, which would
    // otherwise point at destroyed records.
    Reset();
    video.SetBaseDir("level_00");
    video.SetNamedBy(kPhoneFile);
    messages.clear();
    calls.clear();
    busyCalls.clear();
    FileHandle stream;
    TiXmlDocument document;
    // On failure the lists stay empty, so later ReceiveSms and ReceiveCall calls find nothing and
    // do nothing.
    if (!stream.Open(kPhoneFile) || !LoadXml(stream, document)) {
        return;
    }
    for (const TiXmlElement* element = document.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const std::string_view kind = element->Value();
        const XmlElementRef ref(element);
        if (kind == "sms") {
            PhoneSms& sms = messages.emplace_back();
            ref.StringAttribute("name", sms.name);
            for (const TiXmlElement* child = element->FirstChildElement("page"); child != nullptr;
                 child = child->NextSiblingElement("page")) {
                const char* image = child->Attribute("image");
                // A page without an image still counts as a page, with an empty file name, so the
                // page numbers keep matching the file.
                sms.pages.emplace_back(image != nullptr ? image : "");
            }
        } else if (kind == "call_out" || kind == "call_in") {
            PhoneCall& call = calls.emplace_back();
            ref.StringAttribute("name", call.name);
            ref.StringAttribute("video", call.video);
            call.outgoing = kind == "call_out";
            // The attribute counts on outgoing calls only; a "call_in" with autocall="true" still
            // rings and waits for the green button.
            call.autocall = call.outgoing && IsTrue(ref.Attribute("autocall"));
        } else if (kind == "busy") {
            for (const TiXmlElement* child = element->FirstChildElement("call"); child != nullptr;
                 child = child->NextSiblingElement("call")) {
                const char* name = child->Attribute("name");
                busyCalls.emplace_back(name != nullptr ? name : "");
            }
        }
    }
}

// Looks in the folder of the current language, for example "Level_00\Phone\hu\gsm.kim". The new
// image replaces the old one only after it has loaded, so a path that is too long or a failed load
// leaves the screen, the sprite and shownImage as they were.
void Phone::Show(const char* const image)
{
    const char* language = g_settings != nullptr ? g_settings->language : "hu";
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "Level_00\\Phone\\%s\\%s", language, image);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return;
    }
    auto loaded = std::make_unique<TiledImage>();
    if (!loaded->Load(path)) {
        return;
    }
    loaded->Upload(true);
    screen = std::move(loaded);
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    screenSprite.Build(*screen, false, 0.0f, white);
    screenSprite.MoveTo(kScreenX, kScreenY, 0.0f);
    shownImage = image;
}

void Phone::ShowPage()
{
    if (currentSms != nullptr && page >= 0 && page < static_cast<i32>(currentSms->pages.size())) {
        Show(currentSms->pages[static_cast<std::size_t>(page)].c_str());
    }
}

// Opens a sound on its first use and keeps the slot until ReleaseSounds. A failed open leaves null
// behind, so the next use tries again.
SoundSlot* Phone::CachedSound(const SoundIndex index)
{
    if (sounds[index] == nullptr && g_game != nullptr) {
        sounds[index] = g_game->OpenFxSound(kSoundFiles[index]);
    }
    return sounds[index];
}

void Phone::PlayNotified(const SoundIndex index, const i32 event)
{
    SoundSlot* const slot = CachedSound(index);
    // The generation is taken at the moment the sound starts; raising it later makes this end
    // stale.
    if (slot == nullptr || g_soundManager == nullptr || !g_soundManager->PlayAndNotify(slot, this, EventArgument(generation, event))) {
        // Without the sound the phone goes on as if it had ended.
        OnEvent(event);
    }
}

void Phone::StopSound(const SoundIndex index)
{
    if (sounds[index] != nullptr && sounds[index]->sound != nullptr) {
        sounds[index]->sound->Stop();
    }
}

void Phone::SetEventActions(const char* const variable, const char* const narration, const char* const function)
{
    // Null means no action, while an empty text still counts as one that is set. PhoneSave.cpp
    // relies on this difference.
    const auto set = [](EventAction& action, const char* text) {
        action.set = text != nullptr;
        CopyBounded(action.text, text != nullptr ? text : "");
    };
    set(eventVariable, variable);
    set(eventNarration, narration);
    set(eventFunction, function);
}

void Phone::FinishEvent()
{
    // Copied and cleared before anything runs, because the script function may receive a new
    // message or call. That stores new actions, and clearing afterwards would wipe them.
    const EventAction variable = eventVariable;
    const EventAction narration = eventNarration;
    const EventAction function = eventFunction;
    SetEventActions(nullptr, nullptr, nullptr);
    if (g_game != nullptr && variable.set) {
        g_game->SetVariable(variable.text, 1);
    }
    if (g_narrationTable != nullptr && narration.set) {
        g_narrationTable->Play(narration.text);
    }
    if (g_game != nullptr && function.set) {
        g_game->CallFunction(function.text);
    }
}

void Phone::Open()
{
    if (!panelOpen) {
        // Read only on the first Open before a Close. A second Open would see the pause made below
        // and take it for one that was there before, and Close would then leave the music off.
        musicWasPaused = g_game != nullptr && g_game->IsMusicPaused();
        panelOpen = true;
    }
    if (g_game != nullptr) {
        g_game->PauseMusic();
    }
    if (g_game == nullptr || g_game->GetVariable(kNumberVariable) == 0) {
        // Nothing pending can be taken without the number: a ringing call stops ringing.
        StopSound(kRingSound);
        // Makes the end of a message tone that is still playing stale; otherwise it would move the
        // phone to SmsWaiting after this.
        ++generation;
        state = PhoneState::Idle;
        Show(kIdleImage);
        return;
    }
    // A message or call in progress keeps its state and its screen; only an idle phone goes on to
    // pick something new.
    if (state != PhoneState::Idle) {
        return;
    }
    if (!status) {
        state = PhoneState::BusyDial;
        Show(kDialImage);
        return;
    }
    if (busyCalls.empty()) {
        Show(kIdleImage);
        return;
    }
    CrtSrand(timeGetTime());
    // Scales a random number from 0 to 32767 to an index below the list size. With three calls,
    // 16384 * 3 / 32768 gives 1 and 32767 * 3 / 32768 gives 2, so the index never reaches 3.
    const std::size_t pick = static_cast<std::size_t>(CrtRand()) * busyCalls.size() / 32768;
    ReceiveCall(busyCalls[pick].c_str(), nullptr, nullptr, nullptr);
    // Comes after ReceiveCall so that it replaces whatever image that call put up.
    Show(kDialImage);
}

void Phone::Close()
{
    panelOpen = false;
    if (g_game == nullptr) {
        return;
    }
    g_game->ClosePhone();
    if (!musicWasPaused) {
        g_game->ResumeMusic();
    }
}

void Phone::ReceiveSms(const char* const sms, const char* const variable, const char* const narration,
                       const char* const function)
{
    const PhoneSms* const found = FindByName(messages, sms);
    if (found == nullptr) {
        return;
    }
    // The message and its actions are stored before the sound starts, because a sound that cannot
    // play runs the end event inside PlayNotified. The state changes only in that event, so the
    // phone stays as it is while the tone plays.
    currentSms = found;
    SetEventActions(variable, narration, function);
    PlayNotified(kSmsSound, kPhoneSmsSoundEnded);
}

// The kind of call picks the path: an incoming one rings in a loop until green is pressed, a plain
// outgoing one waits for green to dial, and an autocall opens the phone and dials at once. An
// unknown name changes nothing, not even the actions of an earlier call.
void Phone::ReceiveCall(const char* const call, const char* const variable, const char* const narration,
                        const char* const function)
{
    const PhoneCall* const found = FindByName(calls, call);
    if (found == nullptr) {
        return;
    }
    currentCall = found;
    SetEventActions(variable, narration, function);
    if (!found->outgoing) {
        state = PhoneState::Ringing;
        if (SoundSlot* ring = CachedSound(kRingSound); ring != nullptr && ring->sound != nullptr) {
            ring->sound->Play(true);
        }
        if (g_game != nullptr) {
            g_game->OpenPhone();
        }
        Show(kIncomingImage);
    } else if (!found->autocall) {
        state = PhoneState::CallWaitingToDial;
        Show(kDialImage);
    } else {
        state = PhoneState::AutoDialling;
        if (g_game != nullptr) {
            g_game->OpenPhone();
        }
        Show(kDialImage);
        PlayNotified(kDialSound, kPhoneDialEnded);
    }
}

void Phone::PlayCallVideo()
{
    // Set before the video starts: a video that fails reports its end at once, which sets Idle,
    // and a later assignment would undo that.
    state = PhoneState::CallVideo;
    if (currentCall == nullptr) {
        OnEvent(kPhoneVideoEnded);
        return;
    }
    char name[kPathFieldSize];
    std::snprintf(name, sizeof name, "Telefon\\%s", currentCall->video);
    // A video that cannot be opened reports its end at once.
    if (video.Play(name, this, EventArgument(generation, kPhoneVideoEnded), false, false)) {
        video.SetPosition(kScreenX, kScreenY);
    }
}

void Phone::FinishSms()
{
    state = PhoneState::Idle;
    // Kept aside because the function run by FinishEvent may receive another message and change
    // currentSms; the note has to name the one just read.
    const PhoneSms* const sms = currentSms;
    FinishEvent();
    Close();
    if (sms != nullptr && g_notebook != nullptr) {
        const i32 day = g_game != nullptr ? g_game->GetVariable("day") : 0;
        g_notebook->AddNote(sms->name, day, true);
    }
}

void Phone::PressGreen()
{
    switch (state) {
    case PhoneState::SmsWaiting:
        state = PhoneState::ReadingSms;
        page = 0;
        ShowPage();
        break;
    case PhoneState::ReadingSms:
        // Pages count from 0, so with three pages green finishes at page 2, as 2 + 1 reaches 3. A
        // message without pages finishes here too.
        if (currentSms == nullptr || page + 1 >= static_cast<i32>(currentSms->pages.size())) {
            FinishSms();
        } else {
            ++page;
            ShowPage();
        }
        break;
    case PhoneState::Ringing:
        StopSound(kRingSound);
        PlayCallVideo();
        break;
    case PhoneState::CallWaitingToDial:
        // Set first, since without sounds PlayNotified runs through to the call video and its
        // state must be the one that remains.
        state = PhoneState::Dialling;
        PlayNotified(kDialSound, kPhoneDialEnded);
        break;
    case PhoneState::BusyDial:
        // The state stays BusyDial through both the dial and the busy sound; only kPhoneBusyEnded
        // returns it to Idle.
        PlayNotified(kDialSound, kPhoneBusyDialEnded);
        break;
    case PhoneState::CallVideo:
    case PhoneState::Dialling:
    case PhoneState::AutoDialling:
        break;
    case PhoneState::Idle:
        Close();
        break;
    }
}

void Phone::PressRed()
{
    switch (state) {
    case PhoneState::ReadingSms:
        // While reading, red does the same as green, so a message cannot be left before its last
        // page.
        PressGreen();
        break;
    case PhoneState::BusyDial:
        // A hang-up: the ends of the sounds stopped here are stale.
        ++generation;
        StopSound(kDialSound);
        StopSound(kBusySound);
        // The state is still BusyDial here, so green dials again after the panel is reopened.
        Close();
        break;
    case PhoneState::Ringing:
    case PhoneState::CallVideo:
    case PhoneState::AutoDialling:
        break;
    default:
        // Only the panel closes and the state is kept, so a waiting message or call is still there
        // at the next Open while the number is known.
        Close();
        break;
    }
}

void Phone::ScrollPage()
{
    if (state != PhoneState::ReadingSms || currentSms == nullptr) {
        return;
    }
    const i32 pages = static_cast<i32>(currentSms->pages.size());
    // Steps forward until the last page, then back by one. With three pages, presses from page 0
    // show 1, 2, 1, 2; a single page does not move.
    if (page + 1 < pages) {
        ++page;
        ShowPage();
    } else if (pages >= 2) {
        --page;
        ShowPage();
    }
}

void Phone::Notify(void* const arg)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(arg);
    if (static_cast<u32>(bits >> 8) != generation) {
        return;
    }
    OnEvent(static_cast<i32>(bits & 0xFF));
}

void Phone::OnEvent(const i32 event)
{
    switch (event) {
    case kPhoneVideoEnded:
        // Set before FinishEvent, so a call started by the script function keeps the state it
        // sets.
        state = PhoneState::Idle;
        FinishEvent();
        Close();
        if (g_game != nullptr) {
            g_game->HideSubtitle();
        }
        break;
    case kPhoneSmsSoundEnded:
        state = PhoneState::SmsWaiting;
        page = 0;
        if (g_game != nullptr) {
            g_game->OpenPhone();
        }
        Show(kReadImage);
        break;
    case kPhoneDialEnded:
        // Shared by manual and automatic dialling: the ring-out sound follows, and its end starts
        // the video.
        PlayNotified(kRingOutSound, kPhoneRingOutEnded);
        break;
    case kPhoneRingOutEnded:
        PlayCallVideo();
        break;
    case kPhoneBusyDialEnded:
        PlayNotified(kBusySound, kPhoneBusyEnded);
        break;
    case kPhoneBusyEnded:
        state = PhoneState::Idle;
        Close();
        break;
    default:
        break;
    }
}

void Phone::Update()
{
    // The still image is drawn whenever the video is not open, even in the CallVideo state.
    if (state == PhoneState::CallVideo && video.IsOpen()) {
        video.Update();
    } else if (screen != nullptr) {
        screen->Draw(screenSprite);
    }
}
