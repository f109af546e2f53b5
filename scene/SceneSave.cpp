#include "scene/Scene.h"

#include "compat/win32/Win32Stderr.h"
#include "game/DialogueIndex.h"
#include "game/IGame.h"
#include "platform/Text.h"
#include "scene/DialogueNode.h"
#include "scene/SceneClock.h"
#include "scene/SceneNode.h"

#include <algorithm>
#include <memory>

namespace {

// A saved dialogue enters the node it was opened from, then opens again over it.
constexpr const char* kDialogueNodeName = "dialogue";

void CopyRotation(const SceneNode& node, f32 (&rotation)[3])
{
    std::copy_n(node.GetRotation(), 3, rotation);
}

}  // namespace

SceneSaveState Scene::CaptureState() const
{
    SceneSaveState state;
    state.inSubView = current != nullptr && current == subView.get();
    CopyBounded(state.backName, backNodeName);
    if (state.inSubView) {
        // A back node that no longer exists keeps the zero rotation.
        if (const SceneNode* const back = FindNode(backNodeName); back != nullptr) {
            CopyRotation(*back, state.backRotation);
        }
    }
    if (current != nullptr) {
        CopyBounded(state.currentName, current->Name());
        CopyRotation(*current, state.currentRotation);
    }
    if (state.inSubView && EqualsNoCase(state.currentName, kDialogueNodeName)) {
        CopyBounded(state.dialogueId, dialogueId);
    }
    return state;
}

bool Scene::RestoreState(const SceneSaveState& state)
{
    CopyBounded(backNodeName, state.backName);
    if (state.inSubView) {
        if (SceneNode* const back = FindNode(backNodeName); back != nullptr) {
            SwitchAmbient(back->GetAmbient());
            musicStart = EngineClockNow();
            back->SetRotation(state.backRotation);
        }
    }
    if (!EnterSavedNode(state)) {
        SayOnStderr("caldrevin: scene: saved node \"%s\" of %s does not open; entering the start node\n",
                    state.currentName, sceneDir);
        Enter(nullptr);
        return false;
    }
    current->SetRotation(state.currentRotation);
    if (game != nullptr) {
        game->OnSpecialNodeLeft();
    }
    return true;
}

bool Scene::EnterSavedNode(const SceneSaveState& state)
{
    if (!state.inSubView) {
        return FindNode(state.currentName) != nullptr && Enter(state.currentName);
    }
    if (EqualsNoCase(state.currentName, kDialogueNodeName)) {
        if (FindNode(backNodeName) == nullptr) {
            return false;
        }
        const bool ended = EndSavedTalkWithNoTopicLeft(state);
        if (!Enter(backNodeName)) {
            return false;
        }
        if (!ended) {
            ReopenSavedDialogue(state.dialogueId);
        }
        return true;
    }
    // The sub-view's name is checked there: it cannot lead outside the level's folders.
    return OpenSubView(state.currentName) && current != nullptr;
}

// A talk saved while its last topic played has no topic left to offer: it ended while it was
// saved, before its last second ran its "close". It ends now as a talk played out ends: it is the
// scene's sub-view and current node while its "close" runs, before the node it was opened from is
// entered, and it stays the sub-view until it is replaced, so that what "close" leaves for later
// (a timer, a narration's callback, a movie's end) still has its node.
bool Scene::EndSavedTalkWithNoTopicLeft(const SceneSaveState& state)
{
    char path[kPathFieldSize];
    const char* const id = state.dialogueId;
    if (id[0] == '\0' || g_dialogueIndex == nullptr || g_dialogueIndex->GetPath(path, id) == nullptr) {
        return false;
    }
    std::unique_ptr<DialogueNode> talk(LoadDialogueFile(path));
    if (talk == nullptr || talk->CountAvailableTopics() > 0) {
        return false;
    }
    talk->SetScene(this);
    talk->SetSceneFunctions(&functions);
    talk->SetRotation(state.currentRotation);
    if (subView != nullptr) {
        SceneNode::DeleteLater(subView.release());
    }
    DialogueNode* const ended = talk.get();
    subView = std::move(talk);
    current = ended;
    ended->EndUnshown();
    return true;
}

// A dialogue that no longer opens (an unknown id, a file that cannot be read, a save without the
// id) leaves the player at the node it was opened from.
void Scene::ReopenSavedDialogue(const char* const id)
{
    if (id[0] == '\0' || game == nullptr) {
        return;
    }
    if (!game->OpenDialogue(id, nullptr, false)) {
        SayOnStderr("caldrevin: scene: the saved dialogue \"%s\" does not open; staying at \"%s\"\n", id,
                    backNodeName);
    }
}

void Scene::SaveState(Stream& stream) const
{
    WriteSceneSaveState(stream, CaptureState());
}

bool Scene::LoadState(Stream& stream)
{
    SceneSaveState state;
    if (!ReadSceneSaveState(stream, state)) {
        SayOnStderr("caldrevin: scene: the saved scene state of %s cannot be read; entering the start node\n", sceneDir);
        Enter(nullptr);
        return false;
    }
    return RestoreState(state);
}
