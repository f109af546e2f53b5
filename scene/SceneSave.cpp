#include "scene/Scene.h"

#include "game/IGame.h"
#include "platform/Text.h"
#include "scene/SceneClock.h"
#include "scene/SceneNode.h"

#include <algorithm>
#include <cstdio>

namespace {

// The node a saved dialogue was opened from is entered in its place.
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
        std::fprintf(stderr, "caldrevin: scene: saved node \"%s\" of %s does not open; entering the start node\n",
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
        return FindNode(backNodeName) != nullptr && Enter(backNodeName);
    }
    // The sub-view's name is checked there: it cannot lead outside the level's folders.
    return OpenSubView(state.currentName) && current != nullptr;
}

void Scene::SaveState(Stream& stream) const
{
    WriteSceneSaveState(stream, CaptureState());
}

bool Scene::LoadState(Stream& stream)
{
    SceneSaveState state;
    if (!ReadSceneSaveState(stream, state)) {
        std::fprintf(stderr, "caldrevin: scene: the saved scene state of %s cannot be read; entering the start node\n", sceneDir);
        Enter(nullptr);
        return false;
    }
    return RestoreState(state);
}
