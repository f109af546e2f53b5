/*
 * Carries out the statements that act on the scene, its objects and the moves between nodes.
 * RunSceneAction splits them in two: the types in IsSceneStatement go to the node's scene through
 * RunOnScene, the others to IGame through RunOnGame. A scene statement on a node without a scene
 * has no effect but is reported as handled. Callbacks are made only inside RunOnScene, so in that
 * case no record is created and none has to be freed.
 */
#include "game/IGame.h"
#include "graphics/Vector.h"
#include "gui/CursorManager.h"
#include "scene/CallbackSink.h"
#include "scene/IScene.h"
#include "scene/SceneNode.h"
#include "scene/ScriptActionRun.h"
#include "scene/ScriptActionScene.h"

namespace {

// Statements that need the owner scene; without one they do nothing.
bool RunOnScene(IScene& scene, SceneNode& node, const ScriptAction& action)
{
    // Each type handled here must be in IsSceneStatement as well, or its record never arrives.
    switch (action.Type()) {
    case ScriptActionType::Walk:
        scene.GoToNode(RecordAs<WalkAction>(action).node);
        return true;
    case ScriptActionType::ObjectCursor: {
        const ObjectCursorAction& record = RecordAs<ObjectCursorAction>(action);
        scene.SetObjectCursor(record.object, CursorIdByName(record.cur));
        return true;
    }
    case ScriptActionType::PlayMusic:
        scene.PlayMusic();
        return true;
    case ScriptActionType::StopMusic:
        scene.StopMusic();
        return true;
    case ScriptActionType::LightSet:
        scene.SetLightSet(RecordAs<LightSetAction>(action).set);
        return true;
    case ScriptActionType::RotationDisable:
        scene.SetAutoTurn(false);
        return true;
    case ScriptActionType::StepBack:
        scene.StepBack();
        return true;
    case ScriptActionType::RotateTo: {
        const RotateToAction& record = RecordAs<RotateToAction>(action);
        // The seconds that TurnTo returns become the delay of the callback's timer. The angles go
        // in as radians: 180 degrees is about 3.1416.
        const f32 seconds = scene.TurnTo(record.x * kScriptRadiansPerDegree, record.y * kScriptRadiansPerDegree);
        AddScriptTimer(seconds, node.MakeCallback(record.cback));
        return true;
    }
    case ScriptActionType::DefaultLoop: {
        const DefaultLoopAction& record = RecordAs<DefaultLoopAction>(action);
        scene.SetObjectLoop(record.obj, record.anim, false);
        return true;
    }
    case ScriptActionType::SetLocator: {
        const SetLocatorAction& record = RecordAs<SetLocatorAction>(action);
        // Packs the three floats into the vector type that SetLocator takes by address; the
        // rotation goes as the raw array of four.
        const Vec3 position(record.pos[0], record.pos[1], record.pos[2]);
        scene.SetLocator(record.object, &position, record.rot);
        return true;
    }
    case ScriptActionType::Fade: {
        const FadeAction& record = RecordAs<FadeAction>(action);
        // Unlike RotateTo, the fade gets the callback itself instead of a timer. The sink is
        // passed only along with a record.
        CallbackRecord* callback = node.MakeCallback(record.cback);
        scene.StartFade(record.fadeIn, callback != nullptr ? &g_scriptCallbackSink : nullptr, callback, record.sound,
                        record.time);
        return true;
    }
    case ScriptActionType::SetBackNode:
        scene.SetBackNode(RecordAs<SetBackNodeAction>(action).node);
        return true;
    default:
        return false;
    }
}

bool RunOnGame(IGame& game, const ScriptAction& action)
{
    switch (action.Type()) {
    case ScriptActionType::WalkScene: {
        const WalkSceneAction& record = RecordAs<WalkSceneAction>(action);
        game.RequestSceneChange(record.scene, record.node);
        return true;
    }
    case ScriptActionType::ObjectVisible: {
        const ObjectVisibleAction& record = RecordAs<ObjectVisibleAction>(action);
        game.SetObjectVisible(record.object, record.visible);
        return true;
    }
    case ScriptActionType::LoadSubView:
        game.OpenSubView(RecordAs<LoadSubViewAction>(action).node);
        return true;
    case ScriptActionType::LoadNode: {
        const LoadNodeAction& record = RecordAs<LoadNodeAction>(action);
        game.LoadNode(record.node, record.rot);
        return true;
    }
    case ScriptActionType::FinishLevel:
        game.FinishLevel(RecordAs<FinishLevelAction>(action).fade);
        return true;
    case ScriptActionType::PlayObjectAnimation: {
        const PlayObjectAnimationAction& record = RecordAs<PlayObjectAnimationAction>(action);
        game.PlayObjectAnimation(record.obj, record.anim, record.blend);
        return true;
    }
    case ScriptActionType::LockScreen: {
        const bool lock = RecordAs<LockScreenAction>(action).lock;
        game.LockScreen(lock);
        // Only locking sets the cursor; unlocking does not touch it here.
        if (lock && g_cursorManager != nullptr) {
            g_cursorManager->SetCursor(1);
        }
        return true;
    }
    case ScriptActionType::WalkBack:
        game.GoBack();
        return true;
    case ScriptActionType::ObjectMeshVisible: {
        const ObjectMeshVisibleAction& record = RecordAs<ObjectMeshVisibleAction>(action);
        game.SetObjectMeshVisible(record.object, record.mesh, record.visible);
        return true;
    }
    default:
        return false;
    }
}

// Must list exactly the types that RunOnScene handles. A type missing here would go on to
// RunOnGame and be refused; one listed without a case there would be reported as handled with no
// effect.
bool IsSceneStatement(const ScriptActionType type)
{
    switch (type) {
    case ScriptActionType::Walk:
    case ScriptActionType::ObjectCursor:
    case ScriptActionType::PlayMusic:
    case ScriptActionType::StopMusic:
    case ScriptActionType::LightSet:
    case ScriptActionType::RotationDisable:
    case ScriptActionType::StepBack:
    case ScriptActionType::RotateTo:
    case ScriptActionType::DefaultLoop:
    case ScriptActionType::SetLocator:
    case ScriptActionType::Fade:
    case ScriptActionType::SetBackNode:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool RunSceneAction(SceneNode& node, const ScriptAction& action)
{
    if (IsSceneStatement(action.Type())) {
        if (node.Scene() != nullptr) {
            // The result is dropped because IsSceneStatement has already settled that the type
            // belongs here.
            RunOnScene(*node.Scene(), node, action);
        }
        return true;
    }
    // Reached by each record that is not a scene statement, those of the later families included,
    // so g_game must be set for them too. RunOnGame returns false for the types it does not know.
    return RunOnGame(*g_game, action);
}
