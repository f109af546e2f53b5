/*
 * Passes scene operations on to the current scene, which may be absent, for instance before a
 * level is entered. Without a scene the commands do nothing and the questions answer false or
 * null, so callers need no test of their own. OpenDialogue does more than pass on: it first turns
 * the id into a file path through the level's dialogue index.
 */
#include "game/Game.h"

#include "game/DialogueIndex.h"
#include "game/Level.h"
#include "scene/Scene.h"

bool Game::GoToNode(const char* const node)
{
    if (scene != nullptr) {
        scene->GoToNode(node);
    }
    // True in any case, even without a scene, so the result does not tell whether the node was
    // reached.
    return true;
}

bool Game::LoadNode(const char* const node, const bool keepRotation)
{
    if (scene != nullptr) {
        // Answers true like GoToNode, but jumps to the node, with the choice of keeping the
        // present rotation.
        scene->JumpToNode(node, keepRotation);
    }
    return true;
}

bool Game::OpenSubView(const char* const view)
{
    // False covers both a missing scene and a view the scene did not open.
    return scene != nullptr && scene->OpenSubView(view);
}

void Game::GoBack()
{
    if (scene != nullptr) {
        scene->GoBack();
    }
}

void Game::SetObjectVisible(const char* const name, const bool visible)
{
    if (scene != nullptr) {
        scene->SetVisibleByName(name, visible);
    }
}

void Game::LockScreen(const bool lock)
{
    if (scene != nullptr) {
        scene->SetInputLocked(lock);
    }
}

void Game::FadeOutSceneSound()
{
    if (scene != nullptr) {
        scene->FadeOutSounds();
    }
}

void Game::FadeInSceneSound()
{
    if (scene != nullptr) {
        scene->FadeInSounds();
    }
}

void Game::PauseMusic()
{
    if (scene != nullptr) {
        scene->PauseMusic();
    }
}

void Game::ResumeMusic()
{
    if (scene != nullptr) {
        scene->ResumeMusic();
    }
}

bool Game::IsMusicPaused() const
{
    return scene != nullptr && scene->IsMusicPaused();
}

void Game::PlayMusic()
{
    if (scene != nullptr) {
        scene->PlayMusic();
    }
}

bool Game::OpenDialogue(const char* const dialogueId, const char* const introFunction, const bool step)
{
    char path[kPathFieldSize];
    // The tests run from left to right, so the index is used only once the scene, the level and
    // the index are known to exist. GetPath fills the buffer and returns null for an id it cannot
    // resolve.
    if (scene == nullptr || level == nullptr || level->Dialogues() == nullptr ||
        level->Dialogues()->GetPath(path, dialogueId) == nullptr) {
        return false;
    }
    if (!scene->OpenDialogue(path, introFunction, step)) {
        return false;
    }
    // Set only after the dialogue has opened, so a failed open does not put the new id on the
    // scene.
    scene->SetDialogueId(dialogueId);
    return true;
}

void Game::SelectDialogueOption(const i32 option)
{
    if (scene != nullptr) {
        // The options of a dialogue are the items of the scene's menu named "dialogue", so
        // choosing one is an ordinary menu selection.
        scene->SelectMenuItem("dialogue", option);
    }
}

void Game::PlayObjectAnimation(const char* const object, const char* const animation, const bool blend)
{
    if (scene != nullptr) {
        scene->PlayObjectAnimation(object, animation, blend);
    }
}

void Game::PreloadObjectAnimation(const char* const object, const char* const animation)
{
    if (scene != nullptr) {
        scene->PreloadObjectAnimation(object, animation);
    }
}

void Game::SetObjectCursor(const char* const object, const i32 cursor)
{
    if (scene != nullptr) {
        scene->SetObjectCursor(object, cursor);
    }
}

void Game::SetObjectMeshVisible(const char* const object, const char* const mesh, const bool visible)
{
    if (scene != nullptr) {
        scene->SetObjectMeshVisible(object, mesh, visible);
    }
}

void Game::SetObjectDefaultLoop(const char* const object, const char* const animation, const bool blend)
{
    if (scene != nullptr) {
        scene->SetObjectLoop(object, animation, blend);
    }
}

Model* Game::GetObjectModel(const char* const object)
{
    return scene != nullptr ? scene->GetObjectModel(object) : nullptr;
}

bool Game::CallFunction(const char* const function)
{
    // False may mean that there is no scene or that the scene's own call answered false.
    return scene != nullptr && scene->CallFunction(function);
}
