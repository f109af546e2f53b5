/*
 * Handles a script's speech sound from file name to release. OpenNodeSpeech joins a name to the
 * node's directory only after IsNameInsideFolder accepts it, PlayWatchedAndWait starts the
 * resulting slot, and ReleaseScriptSlot gives it back and clears the caller's pointer.
 */
#include "puzzles/ScriptSound.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "scene/SceneNode.h"

#include <cstdio>
#include <cstring>
#include <string_view>

bool IsNameInsideFolder(const char* const name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':') != nullptr) {
        return false;
    }
    const std::string_view text(name);
    std::size_t start = 0;
    // Checks whole components between slashes of either kind: "a/../b" fails at its second
    // component, while "a..b" passes.
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\\/", start);
        const std::string_view component = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (component == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

SoundSlot* OpenNodeSpeech(const SceneNode& node, const char* const file)
{
    if (g_soundManager == nullptr || !IsNameInsideFolder(file)) {
        return nullptr;
    }
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s%s", node.Dir(), file);
    // snprintf returns the length the whole path needs, so a value of the buffer size or more
    // means that the path was cut short.
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return nullptr;
    }
    return g_soundManager->OpenFile(path, kSoundSpeech, true);
}

bool PlayWatchedAndWait(SoundSlot& slot, ICallback& callback, const u32 timeoutMs)
{
    if (g_soundManager == nullptr || slot.sound == nullptr || !g_soundManager->PlayAndNotify(&slot, &callback, &slot)) {
        return false;
    }
    return WaitUntilPlaying(*slot.sound, timeoutMs);
}

void ReleaseScriptSlot(SoundSlot*& slot)
{
    if (slot != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(slot);
    }
    slot = nullptr;
}
