/*
 * Builds the action records for statements that change or test game state: variables, items,
 * documents, notes, narrations and timers. StateKeywords returns the table that links keywords to
 * parsers, and each parser hands a filled record to the caller. Callback and branch texts are kept
 * as owned text, which is empty when the attribute is absent.
 */
#include "scene/ScriptActionState.h"
#include "scene/ScriptParserKeywords.h"

namespace {

ActionPointer ParseNarrationFlag(const XmlElementRef& cmd)
{
    auto action = std::make_unique<NarrationFlagAction>();
    cmd.StringAttribute("id", action->id);
    action->flag = ReadBool(cmd, "flag", false);
    return action;
}

ActionPointer ParseTakeDocument(const XmlElementRef& cmd)
{
    auto action = std::make_unique<TakeDocumentAction>();
    cmd.StringAttribute("doc", action->doc);
    return action;
}

ActionPointer ParseSetVariable(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetVariableAction>();
    cmd.StringAttribute("var", action->var);
    cmd.IntAttribute("val", action->val);
    return action;
}

// Serves inc_var and dec_var. Only the variable's name is read; the direction of the change lies
// in the record type, and no amount is taken from the element.
template <class Record>
ActionPointer ParseVariableStep(const XmlElementRef& cmd)
{
    auto action = std::make_unique<Record>();
    cmd.StringAttribute("var", action->var);
    return action;
}

ActionPointer ParseRemoveItem(const XmlElementRef& cmd)
{
    auto action = std::make_unique<RemoveItemAction>();
    action->item = ReadOwnedText(cmd, "item");
    return action;
}

ActionPointer ParseTakeItem(const XmlElementRef& cmd)
{
    auto action = std::make_unique<TakeItemAction>();
    cmd.StringAttribute("item", action->item);
    // Without "tohand" the flag is false, so putting the item in the hand must be asked for.
    action->tohand = ReadBool(cmd, "tohand", false);
    return action;
}

ActionPointer ParsePlayNarration(const XmlElementRef& cmd)
{
    auto action = std::make_unique<PlayNarrationAction>();
    cmd.StringAttribute("id", action->id);
    action->cback = ReadOwnedText(cmd, "cback");
    return action;
}

ActionPointer ParseTimer(const XmlElementRef& cmd)
{
    auto action = std::make_unique<TimerAction>();
    cmd.FloatAttribute("time", action->time);
    action->cback = ReadOwnedText(cmd, "cback");
    return action;
}

ActionPointer ParseRegisterNote(const XmlElementRef& cmd)
{
    auto action = std::make_unique<RegisterNoteAction>();
    cmd.StringAttribute("note", action->note);
    return action;
}

ActionPointer ParseCheckNarrationFlag(const XmlElementRef& cmd)
{
    auto action = std::make_unique<CheckNarrationFlagAction>();
    cmd.StringAttribute("id", action->id);
    // The attributes themselves are called "true" and "false", and their values are the texts for
    // the two outcomes. Either may be left out, which leaves that branch with nothing.
    action->ifPlayed = ReadOwnedText(cmd, "true");
    action->ifNotPlayed = ReadOwnedText(cmd, "false");
    return action;
}

ActionPointer ParseSetVariableRandom(const XmlElementRef& cmd)
{
    auto action = std::make_unique<SetVariableRandomAction>();
    cmd.StringAttribute("var", action->var);
    cmd.IntAttribute("min", action->min);
    cmd.IntAttribute("max", action->max);
    return action;
}

// Both remove_item keywords use the same parser and record type, so once parsed they can no longer
// be told apart. The other rows each have a parser or a record type of their own.
constexpr ScriptKeyword kStateKeywords[] = {
    {"narr_flag", ParseNarrationFlag},
    {"take_docu", ParseTakeDocument},
    {"set_var", ParseSetVariable},
    {"inc_var", ParseVariableStep<IncrementVariableAction>},
    {"dec_var", ParseVariableStep<DecrementVariableAction>},
    {"remove_item_from_hand", ParseRemoveItem},
    {"remove_item", ParseRemoveItem},
    {"take_item", ParseTakeItem},
    {"play_narr", ParsePlayNarration},
    {"timer", ParseTimer},
    {"empty_hand", MakeBareRecord<EmptyHandAction>},
    {"reg_note", ParseRegisterNote},
    {"check_narr_flag", ParseCheckNarrationFlag},
    {"set_var_rnd", ParseSetVariableRandom},
};

}  // namespace

std::span<const ScriptKeyword> StateKeywords()
{
    return kStateKeywords;
}
