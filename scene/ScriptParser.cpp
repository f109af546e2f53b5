/*
 * Turns script XML into the records that the runtime executes. ParseBlock walks the children of an
 * element: a cmd child goes to ParseAction, which finds its parser by the name attribute in four
 * keyword tables, and a block child goes to its function in kBlockElements. Block parsers call
 * ParseBlock again for their bodies, so blocks can nest. Elements and keywords that no table knows
 * are skipped without an error. ScriptKeywordName goes the other way, from a type back to its
 * keyword.
 */
#include "scene/ScriptParser.h"

#include "compat/win32/CrtRand.h"
#include "compat/win32/Win32Time.h"
#include "scene/ScriptActionBlocks.h"
#include "scene/ScriptParserKeywords.h"

#include <cstring>

namespace {

bool NameIs(const TiXmlElement& element, const char* name)
{
    return std::strcmp(element.Value(), name) == 0;
}

ActionPointer ParseIf(const TiXmlElement& element)
{
    auto action = std::make_unique<IfAction>();
    action->exp = ReadOwnedText(XmlElementRef(&element), "exp");
    ParseBlock(action->body, &element);
    return action;
}

ActionPointer ParseIfElse(const TiXmlElement& element)
{
    auto action = std::make_unique<IfElseAction>();
    // Nothing here restricts the children to if and else; ParseBlock keeps whatever it recognizes.
    ParseBlock(action->branches, &element);
    return action;
}

ActionPointer ParseElse(const TiXmlElement& element)
{
    auto action = std::make_unique<ElseAction>();
    ParseBlock(action->body, &element);
    return action;
}

ActionPointer ParseUseTest(const TiXmlElement& element)
{
    auto action = std::make_unique<UseTestAction>();
    XmlElementRef(&element).StringAttribute("item", action->item);
    ParseBlock(action->body, &element);
    return action;
}

ActionPointer ParseRandom(const TiXmlElement& element)
{
    // Seeds the generator from the clock at parse time; no number is drawn here.
    CrtSrand(timeGetTime());
    auto action = std::make_unique<RandomAction>();
    XmlElementRef(&element).Int2Attribute("range", action->min, action->max);
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (!NameIs(*child, "rnd")) {
            continue;
        }
        const XmlElementRef rnd(child);
        // The reference stays valid while the body is parsed: a nested random block fills its own
        // record's vector, not this one.
        RandomBranch& branch = action->branches.emplace_back();
        if (rnd.HasAttribute("range")) {
            rnd.Int2Attribute("range", branch.min, branch.max);
        } else {
            // A single val is stored as a range of one number: val 3 gives [3, 3].
            rnd.IntAttribute("val", branch.min);
            branch.max = branch.min;
        }
        ParseBlock(branch.body, child);
    }
    return action;
}

ActionPointer ParseSwitch(const TiXmlElement& element)
{
    auto action = std::make_unique<SwitchAction>();
    action->var = ReadOwnedText(XmlElementRef(&element), "var");
    ParseBlock(action->cases, &element);
    return action;
}

ActionPointer ParseCase(const TiXmlElement& element)
{
    auto action = std::make_unique<CaseAction>();
    XmlElementRef(&element).IntAttribute("val", action->val);
    ParseBlock(action->body, &element);
    return action;
}

struct BlockElement {
    const char* name;
    ActionPointer (*parse)(const TiXmlElement& element);
};

constexpr BlockElement kBlockElements[] = {
    {"if", ParseIf},
    {"ifelse", ParseIfElse},
    {"else", ParseElse},
    {"use_test", ParseUseTest},
    {"random", ParseRandom},
    {"switch", ParseSwitch},
    {"case", ParseCase},
};

KeywordParser FindKeyword(const char* keyword)
{
    // The first match in table order wins, and case matters.
    for (const auto table : {SceneKeywords(), NodeKeywords(), StateKeywords(), MediaKeywords()}) {
        for (const ScriptKeyword& entry : table) {
            if (std::strcmp(entry.keyword, keyword) == 0) {
                return entry.parse;
            }
        }
    }
    return nullptr;
}

}  // namespace

bool ParseBlock(CommandList& list, const TiXmlElement* listElement)
{
    if (listElement == nullptr) {
        return true;
    }
    // At most one record comes from each child; unrecognized children add none.
    list.Reserve(XmlCountChildren(listElement));
    for (const TiXmlElement* child = listElement->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (NameIs(*child, "cmd")) {
            ParseAction(list, child);
            continue;
        }
        // Blocks are recognized by their tag, commands by their name attribute.
        for (const BlockElement& block : kBlockElements) {
            if (NameIs(*child, block.name)) {
                list.Append(block.parse(*child));
                break;
            }
        }
    }
    return true;
}

void ParseAction(CommandList& list, const TiXmlElement* cmd)
{
    if (cmd == nullptr) {
        return;
    }
    const XmlElementRef element(cmd);
    const char* keyword = element.Attribute("name");
    if (keyword == nullptr) {
        return;
    }
    const KeywordParser parse = FindKeyword(keyword);
    if (parse != nullptr) {
        list.Append(parse(element));
    }
}

// Looks only in the keyword tables; the block tags are not searched.
bool IsScriptKeyword(const char* keyword)
{
    return keyword != nullptr && FindKeyword(keyword) != nullptr;
}

const char* ScriptKeywordName(const ScriptActionType type)
{
    // The type behind a keyword is learned by running its parser on an empty cmd element and
    // asking the record. Each parser must therefore return a record even when all attributes are
    // missing. When two keywords share a type, the first in table order is returned.
    const TiXmlElement empty("cmd");
    const XmlElementRef element(&empty);
    for (const auto table : {SceneKeywords(), NodeKeywords(), StateKeywords(), MediaKeywords()}) {
        for (const ScriptKeyword& entry : table) {
            if (entry.parse(element)->Type() == type) {
                return entry.keyword;
            }
        }
    }
    for (const BlockElement& block : kBlockElements) {
        if (block.parse(empty)->Type() == type) {
            return block.name;
        }
    }
    return "?";
}

OwnedText ReadOwnedText(const XmlElementRef& element, const char* name)
{
    // A missing attribute gives no text, while an empty one gives text of length zero, so callers
    // can tell the two apart.
    const char* value = element.Attribute(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool ReadBool(const XmlElementRef& element, const char* name, const bool fallback)
{
    // Preloaded with the fallback, which stands when BoolAttribute writes nothing.
    u8 value = fallback ? 1 : 0;
    element.BoolAttribute(name, value);
    return value != 0;
}
