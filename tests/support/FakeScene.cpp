/*
 * Turns scene calls into lines of text a test can compare, and answers them with fixed or test-set
 * results. No scene work is done: picks find nothing and node changes succeed. The one thing
 * carried between calls is the pending fade, a callback and its argument, which StartFade stores
 * and which ends by a notification from FinishFade or by a cancel, from a newer fade or the
 * destructor.
 */
#include "tests/support/FakeScene.h"

#include "graphics/Vector.h"
#include "scene/Callback.h"

#include <cstdio>

namespace {

std::string Text(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null is logged as the word null.
    return text != nullptr ? std::string(text) : std::string("null");
}

std::string Flag(const bool flag)
{
    return flag ? "true" : "false";
}

std::string Number(const double number)
{
    char text[32];
    // %g drops trailing zeros and keeps six significant digits: 0.5 gives "0.5" and 2.0 gives "2",
    // which is the form expected lines must use.
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

}  // namespace

FakeScene::~FakeScene()
{
    if (fadeCallback != nullptr) {
        fadeCallback->Cancel(fadeArg);
    }
}

void FakeScene::FinishFade()
{
    ICallback* callback = fadeCallback;
    // Cleared before Notify, so that a callback which starts another fade from there has its new
    // one kept, and a second FinishFade notifies nobody.
    fadeCallback = nullptr;
    if (callback != nullptr) {
        callback->Notify(fadeArg);
    }
}

bool FakeScene::GoToNode(const char* name)
{
    Log("GoToNode(" + Text(name) + ")");
    return true;
}

void FakeScene::StepBack()
{
    Log("StepBack()");
}

bool FakeScene::Pick(i32, i32, SceneObjectRecord** out)
{
    Log("Pick()");
    // The out pointer is optional; when given it is nulled, so the caller doesn't keep a stale
    // record.
    if (out != nullptr) {
        *out = nullptr;
    }
    return false;
}

void FakeScene::SetObjectCursor(const char* name, const i32 cursor)
{
    Log("SetObjectCursor(" + Text(name) + "," + std::to_string(cursor) + ")");
}

void FakeScene::PlayMusic()
{
    Log("PlayMusic()");
}

void FakeScene::StopMusic()
{
    Log("StopMusic()");
}

void FakeScene::SetLightSet(const i32 index)
{
    Log("SetLightSet(" + std::to_string(index) + ")");
}

void FakeScene::SetBackNode(const char* name)
{
    Log("SetBackNode(" + Text(name) + ")");
}

LightSet* FakeScene::GetLightSet()
{
    Log("GetLightSet()");
    return nullptr;
}

void FakeScene::SetAutoTurn(const bool on)
{
    Log("SetAutoTurn(" + Flag(on) + ")");
}

f32 FakeScene::TurnTo(const f32 pitch, const f32 yaw)
{
    Log("TurnTo(" + Number(pitch) + "," + Number(yaw) + ")");
    // The duration is whatever the test put in turnSeconds, whatever the angles.
    return turnSeconds;
}

void FakeScene::SetObjectLoop(const char* object, const char* animation, const bool blend)
{
    Log("SetObjectLoop(" + Text(object) + "," + Text(animation) + "," + Flag(blend) + ")");
}

void FakeScene::SetLocator(const char* object, const Vec3* position, const f32* quaternion)
{
    std::string call = "SetLocator(" + Text(object);
    // Null parts are left out of the line, not written as null: position (1,2,3) without a
    // quaternion gives "SetLocator(name,1,2,3)", and a quaternion alone gives four numbers after
    // the name.
    if (position != nullptr) {
        for (const f32 coordinate : {position->x, position->y, position->z}) {
            call += ',';
            call += Number(coordinate);
        }
    }
    for (int index = 0; quaternion != nullptr && index < 4; ++index) {
        call += ',';
        call += Number(quaternion[index]);
    }
    Log(call + ")");
}

void FakeScene::StartFade(const bool fadeIn, ICallback* callback, void* arg, const bool sound, const f32 seconds)
{
    Log("StartFade(" + Flag(fadeIn) + "," + (callback != nullptr ? "ptr" : "null") + "," + Flag(sound) + "," +
        Number(seconds) + ")");
    // A fade still waiting is cancelled with its own argument before both fields are overwritten;
    // it will get no Notify.
    if (fadeCallback != nullptr) {
        fadeCallback->Cancel(fadeArg);
    }
    fadeCallback = callback;
    fadeArg = arg;
}

bool FakeScene::IsCurrentNode(const SceneNode* node) const
{
    // Null is never current, even while no current node is set and both pointers would compare
    // equal.
    return node != nullptr && node == current;
}
