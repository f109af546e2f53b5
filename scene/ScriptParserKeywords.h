#pragma once

#include "platform/Xml.h"
#include "scene/ScriptAction.h"

#include <memory>
#include <span>

// The keyword tables of the cmd statement, one per statement family, and the attribute
// readers they share.

using ActionPointer = std::unique_ptr<ScriptAction>;
using KeywordParser = ActionPointer (*)(const XmlElementRef& cmd);

struct ScriptKeyword {
    const char* keyword;
    KeywordParser parse;
};

std::span<const ScriptKeyword> SceneKeywords();
std::span<const ScriptKeyword> NodeKeywords();
std::span<const ScriptKeyword> StateKeywords();
std::span<const ScriptKeyword> MediaKeywords();

// The attribute's value, or nothing when it is absent.
OwnedText ReadOwnedText(const XmlElementRef& element, const char* name);
// "true" in any letter case; the fallback when the attribute is absent.
bool ReadBool(const XmlElementRef& element, const char* name, bool fallback);

template <class Record>
ActionPointer MakeBareRecord(const XmlElementRef&)
{
    return std::make_unique<Record>();
}
