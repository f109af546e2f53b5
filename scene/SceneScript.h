#pragma once

#include "platform/Types.h"

class SceneNode;

// Compiled-in logic of a level for one scene or node; owned by it and deleted with it.
class SceneScript {
public:
    SceneScript() = default;
    SceneScript(const SceneScript&) = delete;
    SceneScript& operator=(const SceneScript&) = delete;
    virtual ~SceneScript() = default;

    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnUpdate() {}
    // The program statement, with its cmd.
    virtual void OnProgram(const char* /*cmd*/) {}
    virtual void OnObjectClick(const char* /*object*/) {}
    virtual void OnMenuSelect(const char* /*menu*/, i32 /*index*/) {}
    // The held item used on a program hotspot (target: its cmd) or on an object (its name).
    virtual void UseItem(const char* /*itemName*/, const char* /*target*/) {}
    virtual bool CanUseItem(const char* /*itemName*/, const char* /*target*/) { return false; }

    SceneNode* Owner() const { return owner; }
    void SetOwner(SceneNode* node) { owner = node; }

private:
    SceneNode* owner = nullptr;
};

// Makes the script of a scene (node null, forNode false) or of a node. True when the request
// was recognised; out then holds the new script.
using SceneScriptFactory = bool (*)(const char* sceneName, const char* nodeName, SceneScript** out, bool forNode);
