#pragma once

#include "scene/IScene.h"

#include <string>
#include <vector>

// A recording IScene: every call is logged as "Name(arg,...)" as FakeGame does. The current
// node is whatever the test sets; the last fade's callback waits for FinishFade.
class FakeScene : public IScene {
public:
    FakeScene() = default;
    FakeScene(const FakeScene&) = delete;
    FakeScene& operator=(const FakeScene&) = delete;
    // A fade callback that was never finished is cancelled.
    ~FakeScene() override;

    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    void SetCurrentNode(const SceneNode* node) { current = node; }
    // Tells the callback of the last StartFade that the fade has ended.
    void FinishFade();

    f32 turnSeconds = 0.5f;

    bool GoToNode(const char* name) override;
    void StepBack() override;
    bool Pick(i32 x, i32 y, SceneObjectRecord** out) override;
    void SetObjectCursor(const char* name, i32 cursor) override;
    void PlayMusic() override;
    void StopMusic() override;
    void SetLightSet(i32 index) override;
    void SetBackNode(const char* name) override;
    LightSet* GetLightSet() override;
    void SetAutoTurn(bool on) override;
    f32 TurnTo(f32 pitch, f32 yaw) override;
    void SetObjectLoop(const char* object, const char* animation, bool blend) override;
    void SetLocator(const char* object, const Vec3* position, const f32* quaternion) override;
    void StartFade(bool fadeIn, ICallback* callback, void* arg, bool sound, f32 seconds) override;
    bool IsCurrentNode(const SceneNode* node) const override;

private:
    void Log(const std::string& call) { calls.push_back(call); }

    std::vector<std::string> calls;
    const SceneNode* current = nullptr;
    ICallback* fadeCallback = nullptr;
    void* fadeArg = nullptr;
};
