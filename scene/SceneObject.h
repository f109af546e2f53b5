#pragma once

#include "platform/Types.h"

#include <memory>

class Model;

// One 3D object of a scene: an animated model shown or hidden by the scripts and, optionally,
// by a level variable; pickable with the mouse.
struct SceneObjectRecord {
    SceneObjectRecord();
    SceneObjectRecord(SceneObjectRecord&&) noexcept;
    SceneObjectRecord& operator=(SceneObjectRecord&&) noexcept;
    ~SceneObjectRecord();

    char name[kNameFieldSize] = {};
    u8 defaultVisible = 0;
    u8 visible = 0;
    // The visibility before the last node change, drawn for the old node of a walk.
    u8 previousVisible = 0;
    // The model's animation record that loops when nothing else plays.
    i32 loopIndex = 0;
    // The loop index a null animation name returns to.
    i32 defaultLoop = 0;
    i32 cursorNumber = 1;
    u8 needUpdate = 0;
    u8 outOfView = 0;
    u8 cover = 1;
    u8 shadow = 0;
    u8 hasVar = 0;
    // 1: shown while the variable is 1; 0: shown while it is anything else.
    u8 varExpected = 1;
    char varName[kNameFieldSize] = {};
    std::unique_ptr<Model> model;
};
