#pragma once

#include "scene/ScriptAction.h"

// Statements that act on the running node: layers, hotspots, sounds, view and functions.

// Handed to the node kind: a panorama starts the animation.
struct PlayAction : ScriptRecord<ScriptActionType::Play> {
    ScriptName anim = {};
    bool loop = false;
};

struct ProgramAction : ScriptRecord<ScriptActionType::Program> {
    ScriptName cmd = {};
};

struct SetStepAction : ScriptRecord<ScriptActionType::SetStep> {
    i32 id = 0;
};

struct SetLayerAction : ScriptRecord<ScriptActionType::SetLayer> {
    ScriptName layer = {};
    bool active = false;
};

struct PlayLayerAction : ScriptRecord<ScriptActionType::PlayLayer> {
    ScriptName layer = {};
    bool loop = false;
};

struct SetCursorAction : ScriptRecord<ScriptActionType::SetCursor> {
    i32 id = 0;
    ScriptName cur = {};
};

// Hotspot ids from..to; "id" gives both.
struct DisableHotspotsAction : ScriptRecord<ScriptActionType::DisableHotspots> {
    i32 from = 0;
    i32 to = 0;
};

struct EnableHotspotsAction : ScriptRecord<ScriptActionType::EnableHotspots> {
    i32 from = 0;
    i32 to = 0;
};

struct CallAction : ScriptRecord<ScriptActionType::Call> {
    ScriptName func = {};
};

struct SendMessageAction : ScriptRecord<ScriptActionType::SendMessage> {
    ScriptName msg = {};
};

// A frame number, or the name of a variable that holds it.
struct SetFrameAction : ScriptRecord<ScriptActionType::SetFrame> {
    ScriptName anim = {};
    i32 frame = 0;
    ScriptName frameVariable = {};
    bool isVariable = false;
};

struct PlaySfxAction : ScriptRecord<ScriptActionType::PlaySfx> {
    i32 id = 0;
};

struct StopSfxAction : ScriptRecord<ScriptActionType::StopSfx> {
    i32 id = 0;
};

// The view rotation (x, y), in degrees.
struct SetRotateAction : ScriptRecord<ScriptActionType::SetRotate> {
    f32 x = 0.0f;
    f32 y = 0.0f;
};
