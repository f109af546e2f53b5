/*
 * Runs a television in a node from script commands, with the sound's slot as the only state.
 * Turning on stops the music, shows the layers and starts a watched sound; the matching
 * notification undoes this and calls back into the node's script.
 */
#include "puzzles/TvScript.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "platform/Text.h"
#include "puzzles/ScriptSound.h"
#include "scene/SceneNode.h"

TvScript::~TvScript()
{
    ReleaseScriptSlot(slot);
}

void TvScript::OnProgram(const char* const cmd)
{
    if (cmd == nullptr || Owner() == nullptr) {
        return;
    }
    if (EqualsNoCase(cmd, "tv_on")) {
        TurnOn("tv.mp3");
    } else if (EqualsNoCase(cmd, "tv2_on")) {
        TurnOn("tv2.mp3");
    } else if (EqualsNoCase(cmd, "tv_off") && slot != nullptr && slot->sound != nullptr) {
        // Stops only the sound; the layers and the music are put back in Notify.
        slot->sound->Stop();
    }
}

void TvScript::TurnOn(const char* const file)
{
    SceneNode& node = *Owner();
    if (g_game != nullptr) {
        g_game->PauseMusic();
    }
    node.SetLayerActive("TV", true);
    node.SetLayerActive("TV_mask", true);
    // A second start replaces the sound still playing; its end is then never reported.
    ReleaseScriptSlot(slot);
    slot = OpenNodeSpeech(node, file);
    if (slot != nullptr) {
        PlayWatchedAndWait(*slot, *this);
    }
    node.PlayLayer("TV", false);
}

void TvScript::Notify(void* const arg)
{
    // The cookie is the slot itself, so a notification for any other slot changes nothing.
    if (arg == nullptr || arg != slot) {
        return;
    }
    ReleaseScriptSlot(slot);
    if (Owner() == nullptr) {
        return;
    }
    SceneNode& node = *Owner();
    node.StopLayer("TV");
    node.SetLayerActive("TV", false);
    node.SetLayerActive("TV_mask", false);
    if (g_game != nullptr) {
        g_game->ResumeMusic();
    }
    // Comes last, so that what the function does to the layers or the music is not overwritten.
    node.CallFunction("tv_turned_off");
}
