/*
 * A scene node that writes the calls it receives as text, so that tests can compare what a script
 * did and in which order. Most methods just format their arguments and pass them to Log, without
 * acting on layers, sounds or hotspots. Loading functions and keeping the rotation are the
 * exceptions.
 */
#include "tests/scene/RecordingNode.h"

#include "platform/Xml.h"

#include <cstdio>

namespace {

std::string Flag(const bool flag)
{
    return flag ? "true" : "false";
}

// The %g format drops trailing zeros and keeps six significant digits, so 1.0 is logged as "1" and
// 0.25 as "0.25". Expected texts must be written that way.
std::string Number(const double number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

}  // namespace

// Shared by all nodes and not reset here, so a count carries over from one test to the next unless
// the test sets it.
int RecordingNode::destroyed = 0;

RecordingNode::RecordingNode(const char* nodeName)
{
    SetName(nodeName);
}

RecordingNode::~RecordingNode()
{
    ++destroyed;
}

void RecordingNode::ExecuteAction(const ScriptAction& action)
{
    // The action type is logged as its enum number.
    Log("ExecuteAction(" + std::to_string(static_cast<i32>(action.Type())) + ")");
}

void RecordingNode::SetStepSound(const i32 id)
{
    Log("SetStepSound(" + std::to_string(id) + ")");
}

// The message must not be null, as a string is built from it. The same holds for the layer names
// below.
void RecordingNode::SendMessage(const char* message)
{
    Log("SendMessage(" + std::string(message) + ")");
}

// Reads the node's functions: enough of a node file for the runtime's tests.
bool RecordingNode::Load(const TiXmlElement* root)
{
    // A null root is passed on as a null functions element, and the load still succeeds.
    LoadFunctions(root != nullptr ? root->FirstChildElement("functions") : nullptr);
    return true;
}

bool RecordingNode::Enter()
{
    Log("Enter()");
    return true;
}

void RecordingNode::PlaySfx(const i32 id)
{
    Log("PlaySfx(" + std::to_string(id) + ")");
}

void RecordingNode::StopSfx(const i32 id)
{
    Log("StopSfx(" + std::to_string(id) + ")");
}

// Reads three floats, so value must point to at least that many. They are kept as well as logged.
void RecordingNode::SetRotation(const f32* value)
{
    rotation[0] = value[0];
    rotation[1] = value[1];
    rotation[2] = value[2];
    Log("SetRotation(" + Number(value[0]) + "," + Number(value[1]) + "," + Number(value[2]) + ")");
}

void RecordingNode::SetLayerActive(const char* name, const bool on)
{
    Log("SetLayerActive(" + std::string(name) + "," + Flag(on) + ")");
}

void RecordingNode::PlayLayer(const char* name, const bool loop)
{
    Log("PlayLayer(" + std::string(name) + "," + Flag(loop) + ")");
}

void RecordingNode::StopLayer(const char* name)
{
    Log("StopLayer(" + std::string(name) + ")");
}

void RecordingNode::SetLayerFrame(const char* name, const i32 frame)
{
    Log("SetLayerFrame(" + std::string(name) + "," + std::to_string(frame) + ")");
}

void RecordingNode::SetHotspotCursor(const i32 id, const i32 cursor)
{
    Log("SetHotspotCursor(" + std::to_string(id) + "," + std::to_string(cursor) + ")");
}

void RecordingNode::DisableHotspots(const i32 from, const i32 to)
{
    Log("DisableHotspots(" + std::to_string(from) + "," + std::to_string(to) + ")");
}

void RecordingNode::EnableHotspots(const i32 from, const i32 to)
{
    Log("EnableHotspots(" + std::to_string(from) + "," + std::to_string(to) + ")");
}
