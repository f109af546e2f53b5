/*
 * Turns a click on a piano key into a struck note and a pressed picture that stays up for a fixed
 * time. Enter opens one sound slot per key, OnCommand hands an accepted click to Strike, and
 * Update hides the picture once that key's counter reaches kPressedSeconds. They share pressedKey:
 * until Update sets it back to -1, further clicks are dropped.
 */
#include "puzzles/PianoPuzzle.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "gui/GuiFile.h"

#include <cstddef>

namespace {

constexpr const char* kNoteFiles[PianoPuzzle::kKeyCount] = {
    "C_piano.mp3", "D_piano.mp3", "E_piano.mp3", "F_piano.mp3",
    "G_piano.mp3", "A_piano.mp3", "H_piano.mp3", "C2_piano.mp3",
};

}  // namespace

PianoPuzzle::~PianoPuzzle()
{
    ReleaseNotes();
}

bool PianoPuzzle::Enter()
{
    OpenNotes();
    SetControlRangeVisible(kFirstPressedPicture, kFirstPressedPicture + kKeyCount - 1, false);
    pressedKey = -1;
    return StandNode::Enter();
}

void PianoPuzzle::OpenNotes()
{
    // Entering again without Unload would otherwise overwrite slots that are still held.
    ReleaseNotes();
    if (g_soundManager == nullptr) {
        return;
    }
    for (std::size_t key = 0; key < keys.size(); ++key) {
        char path[kPathFieldSize];
        if (JoinPath(Dir(), kNoteFiles[key], path)) {
            keys[key].note = g_soundManager->OpenFile(path, kSoundNoise, false);
        }
    }
}

void PianoPuzzle::ReleaseNotes()
{
    for (Key& key : keys) {
        if (key.note != nullptr && g_soundManager != nullptr) {
            g_soundManager->ReleaseSlot(key.note);
        }
        // Cleared even without a sound manager, so the destructor running after Unload releases no
        // slot twice.
        key.note = nullptr;
    }
}

void PianoPuzzle::Unload()
{
    ReleaseNotes();
    Puzzle::Unload();
}

void PianoPuzzle::OnCommand(const i32 id, const i32 code)
{
    // Ids 101 to 108 pass and become keys 0 to 7.
    if (code != 0 || id < kFirstKey || id >= kFirstKey + kKeyCount || pressedKey != -1) {
        return;
    }
    Strike(id - kFirstKey);
}

void PianoPuzzle::Strike(const i32 key)
{
    pressedKey = key;
    Key& struck = keys[static_cast<std::size_t>(key)];
    if (struck.note != nullptr && struck.note->sound != nullptr) {
        struck.note->sound->Stop();
        struck.note->sound->Play(false);
    }
    struck.counter.Start();
    SetControlVisible(kFirstPressedPicture + key, true);
}

void PianoPuzzle::Update()
{
    StandNode::Update();
    if (pressedKey == -1) {
        return;
    }
    if (keys[static_cast<std::size_t>(pressedKey)].counter.Elapsed() >= kPressedSeconds) {
        SetControlVisible(kFirstPressedPicture + pressedKey, false);
        pressedKey = -1;
    }
}
