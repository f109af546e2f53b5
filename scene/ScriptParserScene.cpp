/*
 * Builds the action records for statements that move the player, load nodes, show or animate
 * objects, lock or fade the screen and control music and light. SceneKeywords exposes the table,
 * and each row leads to a parser that returns a new record owned by the caller. Attributes are
 * copied or converted at parse time, so the record does not need the element to read them again.
 * Flags have a default chosen per statement, which decides what a short form of the statement
 * means.
 */
#include "platform/Text.h"
#include "scene/ScriptActionScene.h"
#include "scene/ScriptParserKeywords.h"

namespace {

ActionPointer ParseWalk(const XmlElementRef& cmd)
{
    auto action = std::make_unique<WalkAction>();
    cmd.StringAttribute("node", action->node);
    return action;
}

ActionPointer ParseWalkScene(const XmlElementRef& cmd)
{
    auto action = std::make_unique<WalkSceneAction>();
    cmd.StringAttribute("scene", action->scene);
    cmd.StringAttribute("node", action->node);
    return action;
}

ActionPointer ParseObjectVisible(const XmlElementRef& cmd)
{
    auto action = std::make_unique<ObjectVisibleAction>();
    // Leaving out "visible" asks for a hidden object, so a statement that shows one must say
    // visible="true".
    action->visible = ReadBool(cmd, "visible", false);
    cmd.StringAttribute("object", action->object);
    return action;
}

ActionPointer ParseObjectCursor(const XmlElementRef& cmd)
{
    auto action = std::make_unique<ObjectCursorAction>();
    cmd.StringAttribute("cur", action->cur);
    cmd.StringAttribute("object", action->object);
    return action;
}

ActionPointer ParseLightSet(const XmlElementRef& cmd)
{
    auto action = std::make_unique<LightSetAction>();
    cmd.IntAttribute("set", action->set);
    return action;
}

ActionPointer ParseLoadSubView(const XmlElementRef& cmd)
{
    auto action = std::make_unique<LoadSubViewAction>();
    cmd.StringAttribute("node", action->node);
    return action;
}

ActionPointer ParseLoadNode(const XmlElementRef& cmd)
{
    auto action = std::make_unique<LoadNodeAction>();
    cmd.StringAttribute("node", action->node);
    // Here "rot" is a true or false flag, unlike in rotate_to, where the attribute of the same
    // name holds a pair of numbers.
    action->rot = ReadBool(cmd, "rot", false);
    return action;
}

ActionPointer ParseFinishLevel(const XmlElementRef& cmd)
{
    auto action = std::make_unique<FinishLevelAction>();
    action->fade = ReadBool(cmd, "fade", false);
    return action;
}

ActionPointer ParseRotateTo(const XmlElementRef& cmd)
{
    auto action = std::make_unique<RotateToAction>();
    action->cback = ReadOwnedText(cmd, "cback");
    // One attribute carries both numbers, which land in x and y in the order they are written.
    cmd.Float2Attribute("rot", action->x, action->y);
    return action;
}

ActionPointer ParsePlayObjectAnimation(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlayObjectAnimationAction>();
    cmd.StringAttribute("obj", action->obj);
    cmd.StringAttribute("anim", action->anim);
    // Blending is on unless the attribute is present with a value other than "true".
    action->blend = ReadBool(cmd, "blend", true);
    return action;
}

ActionPointer ParseLockScreen(const XmlElementRef& cmd)
{
    auto action = std::make_unique<LockScreenAction>();
    // A lock_scr without "lock" gives false, the same record as lock="false".
    action->lock = ReadBool(cmd, "lock", false);
    return action;
}

ActionPointer ParseDefaultLoop(const XmlElementRef& cmd)
{
    auto action = std::make_unique<DefaultLoopAction>();
    cmd.StringAttribute("obj", action->obj);
    cmd.StringAttribute("anim", action->anim);
    return action;
}

ActionPointer ParseSetLocator(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetLocatorAction>();
    cmd.StringAttribute("object", action->object);
    // The position takes three numbers from one attribute and the rotation four, so the order
    // inside the text decides which component each one becomes.
    cmd.Float3Attribute("pos", action->pos[0], action->pos[1], action->pos[2]);
    cmd.Float4Attribute("rot", action->rot[0], action->rot[1], action->rot[2], action->rot[3]);
    return action;
}

ActionPointer ParseFade(const XmlElementRef& cmd)
{
    auto action = std::make_unique<FadeAction>();
    const char* type = cmd.Attribute("type");
    // The null test has to come first, so that a missing "type" never reaches the comparison. "in"
    // and "IN" give true; "out", any other word or no attribute gives false.
    action->fadeIn = type != nullptr && EqualsNoCase(type, "in");
    cmd.FloatAttribute("time", action->time);
    // The sound flag defaults to true, so a silent fade has to be requested with sound="false".
    action->sound = ReadBool(cmd, "sound", true);
    action->cback = ReadOwnedText(cmd, "cback");
    return action;
}

ActionPointer ParseObjectMeshVisible(const XmlElementRef& cmd)
{
    auto action = std::make_unique<ObjectMeshVisibleAction>();
    // Works like obj_vis but also names a mesh of the object; the default is again false.
    action->visible = ReadBool(cmd, "visible", false);
    cmd.StringAttribute("mesh", action->mesh);
    cmd.StringAttribute("object", action->object);
    return action;
}

ActionPointer ParseSetBackNode(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetBackNodeAction>();
    cmd.StringAttribute("node", action->node);
    return action;
}

// Rows with MakeBareRecord ignore whatever attributes the element carries. The array's length is
// deduced, so a row can be added without changing a count.
constexpr ScriptKeyword kSceneKeywords[] = {
    {"walk", ParseWalk},
    {"walk_scn", ParseWalkScene},
    {"obj_vis", ParseObjectVisible},
    {"obj_cur", ParseObjectCursor},
    {"play_music", MakeBareRecord<PlayMusicAction>},
    {"stop_music", MakeBareRecord<StopMusicAction>},
    {"light_set", ParseLightSet},
    {"rot_disable", MakeBareRecord<RotationDisableAction>},
    {"step_back", MakeBareRecord<StepBackAction>},
    {"load_vrnode", ParseLoadSubView},
    {"load_node", ParseLoadNode},
    {"finish_level", ParseFinishLevel},
    {"rotate_to", ParseRotateTo},
    {"play_obj_anim", ParsePlayObjectAnimation},
    {"lock_scr", ParseLockScreen},
    {"default_loop", ParseDefaultLoop},
    {"walk_back", MakeBareRecord<WalkBackAction>},
    {"set_locator", ParseSetLocator},
    {"fade", ParseFade},
    {"obj_mesh_vis", ParseObjectMeshVisible},
    {"set_back_node", ParseSetBackNode},
};

}  // namespace

std::span<const ScriptKeyword> SceneKeywords()
{
    return kSceneKeywords;
}
