/*
 * Builds the action records for statements about a node: its animations, layers, cursors,
 * hotspots, effects and rotation, as well as calls and messages. A caller gets the table from
 * NodeKeywords, picks the row whose keyword matches and runs its parser on the cmd element. The
 * parser returns a new record that the caller owns. Nothing is carried out here; the records only
 * hold what the attributes said.
 */
#include "scene/ScriptActionNode.h"
#include "scene/ScriptParserKeywords.h"

namespace {

ActionPointer ParsePlay(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlayAction>();
    cmd.StringAttribute("anim", action->anim);
    action->loop = ReadBool(cmd, "loop", false);
    return action;
}

ActionPointer ParseProgram(const XmlElementRef& cmd)
{
    auto action = std::make_unique<ProgramAction>();
    cmd.StringAttribute("cmd", action->cmd);
    return action;
}

ActionPointer ParseSetStep(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetStepAction>();
    cmd.IntAttribute("id", action->id);
    return action;
}

ActionPointer ParseSetLayer(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetLayerAction>();
    cmd.StringAttribute("layer", action->layer);
    action->active = ReadBool(cmd, "active", false);
    return action;
}

ActionPointer ParsePlayLayer(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlayLayerAction>();
    cmd.StringAttribute("layer", action->layer);
    action->loop = ReadBool(cmd, "loop", false);
    return action;
}

ActionPointer ParseSetCursor(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetCursorAction>();
    cmd.IntAttribute("id", action->id);
    cmd.StringAttribute("cur", action->cur);
    return action;
}

// "id" gives both ends of the range; otherwise "from" and "to".
template <class Record>
ActionPointer ParseHotspotRange(const XmlElementRef& cmd)
{
    auto action = std::make_unique<Record>();
    // An "id" makes a range of one and hides the other two attributes: id="7" from="2" to="9"
    // gives 7 to 7.
    if (cmd.IntAttribute("id", action->from) != nullptr) {
        action->to = action->from;
    } else {
        cmd.IntAttribute("from", action->from);
        cmd.IntAttribute("to", action->to);
    }
    return action;
}

ActionPointer ParseCall(const XmlElementRef& cmd)
{
    auto action = std::make_unique<CallAction>();
    cmd.StringAttribute("func", action->func);
    return action;
}

ActionPointer ParseSendMessage(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SendMessageAction>();
    cmd.StringAttribute("msg", action->msg);
    return action;
}

// Tells a frame number from a variable name by the first character after blanks and tabs. " 12"
// passes, while "door", "-1" and an empty text do not, since the terminator is no digit either.
// The text must not be null.
bool StartsWithDigit(const char* text)
{
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return *text >= '0' && *text <= '9';
}

ActionPointer ParseSetFrame(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetFrameAction>();
    cmd.StringAttribute("anim", action->anim);
    const char* frame = cmd.Attribute("frame");
    // Without the attribute, the frame fields and the flag keep the values the record was made
    // with.
    if (frame != nullptr) {
        if (StartsWithDigit(frame)) {
            cmd.IntAttribute("frame", action->frame);
        } else {
            cmd.StringAttribute("frame", action->frameVariable);
            // The flag tells which field counts: frame="12" fills the number and leaves it unset,
            // frame="door" fills the variable name and sets it.
            action->isVariable = true;
        }
    }
    return action;
}

// Serves both effect statements; the record type alone says whether to play or stop, and it must
// have an integer id field.
template <class Record>
ActionPointer ParseSfx(const XmlElementRef& cmd)
{
    auto action = std::make_unique<Record>();
    cmd.IntAttribute("id", action->id);
    return action;
}

ActionPointer ParseSetRotate(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetRotateAction>();
    cmd.Float2Attribute("rot", action->x, action->y);
    return action;
}

// The two hotspot rows read the same range and differ only in their record type.
constexpr ScriptKeyword kNodeKeywords[] = {
    {"play", ParsePlay},
    {"program", ParseProgram},
    {"set_step", ParseSetStep},
    {"set_layer", ParseSetLayer},
    {"play_layer", ParsePlayLayer},
    {"set_cursor", ParseSetCursor},
    {"del_hotspot", ParseHotspotRange<DisableHotspotsAction>},
    {"act_hotspot", ParseHotspotRange<EnableHotspotsAction>},
    {"call", ParseCall},
    {"send_msg", ParseSendMessage},
    {"set_frame", ParseSetFrame},
    {"play_sfx", ParseSfx<PlaySfxAction>},
    {"stop_sfx", ParseSfx<StopSfxAction>},
    {"set_rotate", ParseSetRotate},
};

}  // namespace

std::span<const ScriptKeyword> NodeKeywords()
{
    return kNodeKeywords;
}
