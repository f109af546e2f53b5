/*
 * Carries out the statements that act on the running node. RunNodeAction switches on the type of
 * the record, reads it as the matching struct and calls the node. Where the node needs another
 * form, the value is translated on the way: cursor names to ids, a variable's name to its value,
 * degrees to radians. A type outside this family returns false, which lets RunScriptAction try the
 * next one.
 */
#include "game/IGame.h"
#include "gui/CursorManager.h"
#include "scene/SceneNode.h"
#include "scene/SceneScript.h"
#include "scene/ScriptActionNode.h"
#include "scene/ScriptActionRun.h"

bool RunNodeAction(SceneNode& node, const ScriptAction& action)
{
    switch (action.Type()) {
    case ScriptActionType::Program:
        // A node without a script ignores the command, yet the statement counts as handled.
        if (node.Script() != nullptr) {
            node.Script()->OnProgram(RecordAs<ProgramAction>(action).cmd);
        }
        return true;
    case ScriptActionType::SetStep:
        node.SetStepSound(RecordAs<SetStepAction>(action).id);
        return true;
    case ScriptActionType::SetLayer: {
        const SetLayerAction& record = RecordAs<SetLayerAction>(action);
        node.SetLayerActive(record.layer, record.active);
        return true;
    }
    case ScriptActionType::PlayLayer: {
        const PlayLayerAction& record = RecordAs<PlayLayerAction>(action);
        node.PlayLayer(record.layer, record.loop);
        return true;
    }
    case ScriptActionType::SetCursor: {
        const SetCursorAction& record = RecordAs<SetCursorAction>(action);
        node.SetHotspotCursor(record.id, CursorIdByName(record.cur));
        return true;
    }
    case ScriptActionType::DisableHotspots: {
        const DisableHotspotsAction& record = RecordAs<DisableHotspotsAction>(action);
        node.DisableHotspots(record.from, record.to);
        return true;
    }
    case ScriptActionType::EnableHotspots: {
        const EnableHotspotsAction& record = RecordAs<EnableHotspotsAction>(action);
        node.EnableHotspots(record.from, record.to);
        return true;
    }
    case ScriptActionType::Call:
        node.CallFunction(RecordAs<CallAction>(action).func);
        return true;
    case ScriptActionType::SendMessage:
        node.SendMessage(RecordAs<SendMessageAction>(action).msg);
        return true;
    case ScriptActionType::SetFrame: {
        const SetFrameAction& record = RecordAs<SetFrameAction>(action);
        // The variable is read each time the statement runs, so the frame follows its current
        // value. The literal frame is used only when isVariable is false.
        node.SetLayerFrame(record.anim, record.isVariable ? g_game->GetVariable(record.frameVariable) : record.frame);
        return true;
    }
    case ScriptActionType::PlaySfx:
        node.PlaySfx(RecordAs<PlaySfxAction>(action).id);
        return true;
    case ScriptActionType::StopSfx:
        node.StopSfx(RecordAs<StopSfxAction>(action).id);
        return true;
    case ScriptActionType::SetRotate: {
        const SetRotateAction& record = RecordAs<SetRotateAction>(action);
        // An x of 90 becomes about 1.5708. The script gives two angles; the third is fixed at 0.
        const f32 rotation[3] = {record.x * kScriptRadiansPerDegree, record.y * kScriptRadiansPerDegree, 0.0f};
        node.SetRotation(rotation);
        return true;
    }
    default:
        return false;
    }
}
