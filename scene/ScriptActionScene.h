/*
 * Holds the data of the statements that RunSceneAction carries out, one record type per statement.
 * Each struct fixes its ScriptActionType through ScriptRecord, and the runtime switches on that
 * type before it reads the record as the struct. Statements without parameters have empty records,
 * where the type says everything. The initializers are the values a record has until its fields
 * are filled in.
 */
#pragma once

#include "scene/ScriptAction.h"

// Statements that act on the scene, its objects and the node changes.

struct WalkAction : ScriptRecord<ScriptActionType::Walk> {
    ScriptName node = {};
};

struct WalkSceneAction : ScriptRecord<ScriptActionType::WalkScene> {
    ScriptName scene = {};
    ScriptName node = {};  // empty: the scene's start node
};

struct ObjectVisibleAction : ScriptRecord<ScriptActionType::ObjectVisible> {
    // With the default the statement hides the object; showing it needs true.
    bool visible = false;
    ScriptName object = {};
};

struct ObjectCursorAction : ScriptRecord<ScriptActionType::ObjectCursor> {
    ScriptName cur = {};
    ScriptName object = {};
};

struct PlayMusicAction : ScriptRecord<ScriptActionType::PlayMusic> {};
struct StopMusicAction : ScriptRecord<ScriptActionType::StopMusic> {};

struct LightSetAction : ScriptRecord<ScriptActionType::LightSet> {
    i32 set = 0;
};

struct RotationDisableAction : ScriptRecord<ScriptActionType::RotationDisable> {};
struct StepBackAction : ScriptRecord<ScriptActionType::StepBack> {};

struct LoadSubViewAction : ScriptRecord<ScriptActionType::LoadSubView> {
    ScriptName node = {};
};

struct LoadNodeAction : ScriptRecord<ScriptActionType::LoadNode> {
    ScriptName node = {};
    bool rot = false;  // keep the view rotation
};

struct FinishLevelAction : ScriptRecord<ScriptActionType::FinishLevel> {
    bool fade = false;
};

// Turns the view to (x, y), in degrees; the callback follows the turn.
struct RotateToAction : ScriptRecord<ScriptActionType::RotateTo, CallbackAction> {
    // Kept in degrees; RunOnScene converts to radians just before the turn.
    f32 x = 0.0f;
    f32 y = 0.0f;
};

struct PlayObjectAnimationAction : ScriptRecord<ScriptActionType::PlayObjectAnimation> {
    ScriptName obj = {};
    ScriptName anim = {};
    bool blend = true;
};

struct LockScreenAction : ScriptRecord<ScriptActionType::LockScreen> {
    // True also sets the cursor when the statement runs; false only unlocks.
    bool lock = false;
};

struct DefaultLoopAction : ScriptRecord<ScriptActionType::DefaultLoop> {
    ScriptName obj = {};
    ScriptName anim = {};
};

struct WalkBackAction : ScriptRecord<ScriptActionType::WalkBack> {};

struct SetLocatorAction : ScriptRecord<ScriptActionType::SetLocator> {
    ScriptName object = {};
    f32 pos[3] = {0.0f, 0.0f, 0.0f};
    // The default is the identity, no rotation.
    f32 rot[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
};

struct FadeAction : ScriptRecord<ScriptActionType::Fade> {
    bool fadeIn = false;
    f32 time = 1.0f;
    bool sound = true;
    // Absent when no function follows the fade; otherwise the record holds its own copy of the
    // name.
    OwnedText cback;
};

struct ObjectMeshVisibleAction : ScriptRecord<ScriptActionType::ObjectMeshVisible> {
    bool visible = false;
    ScriptName mesh = {};
    ScriptName object = {};
};

struct SetBackNodeAction : ScriptRecord<ScriptActionType::SetBackNode> {
    ScriptName node = {};
};
