/*
 * Turns the cmd elements for sounds, documents, movies, dialogue, the map and the phone into
 * action records. MediaKeywords hands out a table that pairs a keyword with a parser; the parser
 * makes a fresh record, copies attributes into it and passes ownership to the caller. Statements
 * that take no attributes share MakeBareRecord. The parsers keep no state between calls, and the
 * table is static, so the returned span stays valid for the whole run.
 */
#include "scene/ScriptActionMedia.h"
#include "scene/ScriptParserKeywords.h"

namespace {

ActionPointer ParsePlaySound(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlaySoundAction>();
    // The sizeof gives the capacity of the whole field only while sound is an array; turned into a
    // pointer, it would give the pointer's size.
    cmd.StringAttribute("sound", action->sound, sizeof action->sound);
    return action;
}

ActionPointer ParseShowDocument(const XmlElementRef& cmd)
{
    auto action = std::make_unique<ShowDocumentAction>();
    cmd.StringAttribute("doc", action->doc);
    action->cback = ReadOwnedText(cmd, "cback");
    return action;
}

ActionPointer ParseShowObject(const XmlElementRef& cmd)
{
    auto action = std::make_unique<ShowObjectAction>();
    action->cback = ReadOwnedText(cmd, "cback");
    cmd.StringAttribute("obj", action->obj);
    cmd.Float2Attribute("rot", action->x, action->y);
    return action;
}

ActionPointer ParsePlayMovie(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlayMovieAction>();
    action->cback = ReadOwnedText(cmd, "cback");
    cmd.StringAttribute("movie", action->movie);
    action->fade = ReadBool(cmd, "fade", false);
    return action;
}

ActionPointer ParseOpenDialogue(const XmlElementRef& cmd)
{
    auto action = std::make_unique<OpenDialogueAction>();
    cmd.StringAttribute("id", action->id);
    cmd.StringAttribute("error", action->error);
    // Unlike the other flags here, a missing "step" counts as true; a value that is present must
    // still spell "true".
    action->step = ReadBool(cmd, "step", true);
    action->intro = ReadOwnedText(cmd, "intro");
    return action;
}

ActionPointer ParsePauseMusic(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PauseMusicAction>();
    action->pause = ReadBool(cmd, "pause", false);
    return action;
}

ActionPointer ParsePlayStream(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlayStreamAction>();
    cmd.StringAttribute("stream", action->stream);
    return action;
}

ActionPointer ParseEnableMap(const XmlElementRef& cmd)
{
    auto action = std::make_unique<EnableMapAction>();
    action->enable = ReadBool(cmd, "enable", false);
    return action;
}

ActionPointer ParseFlashMenu(const XmlElementRef& cmd)
{
    auto action = std::make_unique<FlashMenuAction>();
    cmd.StringAttribute("menu", action->menu);
    return action;
}

ActionPointer ParsePhone(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PhoneAction>();
    action->sms = ReadOwnedText(cmd, "sms");
    action->call = ReadOwnedText(cmd, "call");
    action->cback = ReadOwnedText(cmd, "cback");
    action->setvar = ReadOwnedText(cmd, "setvar");
    // "set_var" is a second spelling, read only when "setvar" gave nothing, so "setvar" wins when
    // both are present.
    if (!action->setvar) {
        action->setvar = ReadOwnedText(cmd, "set_var");
    }
    action->narration = ReadOwnedText(cmd, "narration");
    return action;
}

// "status", overridden by "active".
template <class Record>
ActionPointer ParseStatusFlag(const XmlElementRef& cmd)
{
    auto action = std::make_unique<Record>();
    // The inner read supplies the fallback of the outer one: status="true" alone gives true,
    // status="true" with active="false" gives false, and neither gives false.
    action->flag = ReadBool(cmd, "active", ReadBool(cmd, "status", false));
    return action;
}

// A new statement needs a row here besides its parser. The last two rows share one parser and
// differ only in the record type they make.
constexpr ScriptKeyword kMediaKeywords[] = {
    {"play_snd", ParsePlaySound},
    {"show_docu", ParseShowDocument},
    {"show_obj", ParseShowObject},
    {"play_movie", ParsePlayMovie},
    {"open_inventory", MakeBareRecord<OpenInventoryAction>},
    {"close_inventory", MakeBareRecord<CloseInventoryAction>},
    {"open_dialogue", ParseOpenDialogue},
    {"pause_music", ParsePauseMusic},
    {"open_map", MakeBareRecord<OpenMapAction>},
    {"play_stream", ParsePlayStream},
    {"enable_map", ParseEnableMap},
    {"flash_menu", ParseFlashMenu},
    {"phone", ParsePhone},
    {"phone_status", ParseStatusFlag<PhoneStatusAction>},
    {"interface", ParseStatusFlag<InterfaceAction>},
};

}  // namespace

std::span<const ScriptKeyword> MediaKeywords()
{
    return kMediaKeywords;
}
