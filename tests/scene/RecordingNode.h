/*
 * Gives tests a scene node that keeps an ordered text log of calls instead of doing real scene
 * work. Log appends an entry, Calls shows the log and ClearCalls empties it between the steps of a
 * test. The inline drawing, state and camera overrides do nothing or return null, and leave no
 * entry.
 */
#pragma once

#include "scene/SceneNode.h"

#include <string>
#include <vector>

// A node that logs the node operations the script runtime calls, as "Name(arg,...)".
class RecordingNode : public SceneNode {
public:
    explicit RecordingNode(const char* nodeName = "hall");
    ~RecordingNode() override;

    // Hands out the live log, not a copy: later calls and ClearCalls change what the reference
    // shows.
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    // Counts destructions, so tests see when a node really went.
    static int destroyed;

    void ExecuteAction(const ScriptAction& action) override;
    void SetStepSound(i32 id) override;
    void SendMessage(const char* message) override;
    bool Load(const TiXmlElement* root) override;
    bool Enter() override;
    void Unload() override {}
    void Update() override {}
    void Render() override {}
    void PlaySfx(i32 id) override;
    void StopSfx(i32 id) override;
    void SaveState(Stream*) override {}
    void LoadState(Stream*) override {}
    Camera* GetCamera() override { return nullptr; }
    // Points at the node's own three floats, so the pointer is good only while the node lives.
    const f32* GetRotation() const override { return rotation; }
    void SetRotation(const f32* value) override;
    void SetLayerActive(const char* name, bool on) override;
    void PlayLayer(const char* name, bool loop) override;
    void StopLayer(const char* name) override;
    void SetLayerFrame(const char* name, i32 frame) override;
    bool IsLayerPlaying(i32) const override { return false; }
    void SetHotspotCursor(i32 id, i32 cursor) override;
    void DisableHotspots(i32 from, i32 to) override;
    void EnableHotspots(i32 from, i32 to) override;
    Camera* GetObjectCamera() override { return nullptr; }

private:
    void Log(const std::string& call) { calls.push_back(call); }

    std::vector<std::string> calls;
    f32 rotation[3] = {0.0f, 0.0f, 0.0f};
};
