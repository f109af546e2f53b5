#pragma once

#include "scene/ScriptAction.h"

class CommandList;
class TiXmlElement;

// Fills an empty list from the children of a list element; nested blocks are parsed in turn.
// Element names and keywords compare exactly; anything outside the language is skipped.
bool ParseBlock(CommandList& list, const TiXmlElement* listElement);

// Appends the record of one cmd element, or nothing when its keyword is unknown.
void ParseAction(CommandList& list, const TiXmlElement* cmd);

// True when the keyword names a statement of the language.
bool IsScriptKeyword(const char* keyword);

// The keyword or block element that makes records of the type; "?" for none.
const char* ScriptKeywordName(ScriptActionType type);
