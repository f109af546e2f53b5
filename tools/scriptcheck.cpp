// tool-libs: scene game
// scriptcheck: parses node, scene and level files and prints their script lists, so that data
// can be checked before it is played.
//   scriptcheck FILE.xml...   per list its records, nested blocks indented; every cmd whose
//                             keyword the language does not know goes to standard error.
// Exit status 1 when a file cannot be read or parsed or holds an unknown keyword.

#include "platform/Xml.h"
#include "scene/CommandList.h"
#include "scene/FunctionTable.h"
#include "scene/ScriptActionBlocks.h"
#include "scene/ScriptParser.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool NameIs(const TiXmlElement& element, const char* name)
{
    return std::strcmp(element.Value(), name) == 0;
}

// Reports its own failures on standard error, so the caller only has to set the exit status. A
// parse error is given with its row.
bool ReadDocument(const char* path, TiXmlDocument& document)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scriptcheck: %s: cannot be read\n", path);
        return false;
    }
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a string.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops a UTF-8 byte order mark. Searching backwards from position 0 can match only at the
    // very start, so the same bytes further on stay in the text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    document.Parse(text.c_str());
    if (document.Error()) {
        std::fprintf(stderr, "scriptcheck: %s:%d: %s\n", path, document.ErrorRow(), document.ErrorDesc());
        return false;
    }
    return true;
}

// Declared ahead because PrintRecord and PrintList call each other for nested blocks.
void PrintList(const CommandList& list, int depth);

// Leaves the first line open after the keyword and its number. Each branch must then add its own
// fields and the newline before it prints a nested list, or the nested records would run on in the
// same line. The recursion ends at records that hold no list.
void PrintRecord(const ScriptAction& action, const int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    std::printf("%s%s (%d)", indent.c_str(), ScriptKeywordName(action.Type()), static_cast<int>(action.Type()));
    if (const IfAction* test = RecordIf<IfAction>(action)) {
        // The expression may be absent; the pointer is tested before it is used and the output
        // says what its absence means.
        std::printf(" exp=\"%s\"\n", test->exp ? test->exp->c_str() : "(none: never runs)");
        PrintList(test->body, depth + 1);
    } else if (const IfElseAction* choice = RecordIf<IfElseAction>(action)) {
        std::printf("\n");
        PrintList(choice->branches, depth + 1);
    } else if (const ElseAction* otherwise = RecordIf<ElseAction>(action)) {
        std::printf("\n");
        PrintList(otherwise->body, depth + 1);
    } else if (const UseTestAction* use = RecordIf<UseTestAction>(action)) {
        std::printf(" item=\"%s\"\n", use->item);
        PrintList(use->body, depth + 1);
    } else if (const RandomAction* random = RecordIf<RandomAction>(action)) {
        std::printf(" range %d..%d\n", random->min, random->max);
        for (const RandomBranch& branch : random->branches) {
            std::printf("%s  rnd %d..%d\n", indent.c_str(), branch.min, branch.max);
            // The body goes two levels deeper because the "rnd" line takes the level between. For
            // a record at depth 2 the record is indented by 4 spaces, the "rnd" line by 6 and the
            // body by 8.
            PrintList(branch.body, depth + 2);
        }
    } else if (const SwitchAction* block = RecordIf<SwitchAction>(action)) {
        std::printf(" var=\"%s\"\n", block->var ? block->var->c_str() : "");
        PrintList(block->cases, depth + 1);
    } else if (const CaseAction* match = RecordIf<CaseAction>(action)) {
        std::printf(" val=%d\n", match->val);
        PrintList(match->body, depth + 1);
    } else {
        // Other kinds of record show only their keyword and number, without their fields.
        std::printf("\n");
    }
}

void PrintList(const CommandList& list, const int depth)
{
    for (i32 index = 0; index < list.Count(); ++index) {
        PrintRecord(list.At(index), depth);
    }
}

// Reports every cmd below the element whose keyword is unknown; answers how many.
int ReportUnknownKeywords(const char* path, const TiXmlElement& element)
{
    // Walks the XML elements and not the parsed lists, so it also reaches cmds in parts of the
    // file that PrintDocument does not print.
    int unknown = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (NameIs(*child, "cmd")) {
            const char* keyword = child->Attribute("name");
            if (!IsScriptKeyword(keyword)) {
                // A cmd without a name attribute gives a null keyword, which must not reach the
                // %s, so a fixed text takes its place.
                std::fprintf(stderr, "%s:%d: unknown keyword \"%s\"\n", path, child->Row(),
                             keyword != nullptr ? keyword : "(no name)");
                ++unknown;
            }
        }
        // Goes down into every child, cmd or not, because blocks nest. An unknown cmd that holds
        // one more unknown cmd adds 1 for itself and 1 from this call, 2 in all.
        unknown += ReportUnknownKeywords(path, *child);
    }
    return unknown;
}

// The count covers only the records directly in this list; those in nested blocks belong to the
// lists of their own records. Depth 2 sets the records 4 spaces in, under the title's 2.
void PrintNamedList(const char* title, const TiXmlElement& element)
{
    CommandList list;
    ParseBlock(list, &element);
    std::printf("  %s: %d records\n", title, list.Count());
    PrintList(list, 2);
}

// Loads the functions through FunctionTable, so what is printed is what the table holds after
// loading, in its index order.
void PrintFunctions(const TiXmlElement& element)
{
    FunctionTable functions;
    functions.Load(&element);
    for (i32 index = 0; index < functions.Count(); ++index) {
        const NodeFunction& function = functions.At(index);
        std::printf("  function \"%s\": %d records\n", function.name, function.body.Count());
        PrintList(function.body, 2);
    }
}

void PrintActions(const TiXmlElement& element)
{
    for (const TiXmlElement* action = element.FirstChildElement(); action != nullptr;
         action = action->NextSiblingElement()) {
        if (NameIs(*action, "action")) {
            const char* id = action->Attribute("id");
            // The joined string is a temporary that lives until the end of this full expression,
            // so its c_str() stays valid for the whole call. An action without an id is shown as
            // "action ?".
            PrintNamedList(("action " + std::string(id != nullptr ? id : "?")).c_str(), *action);
        }
    }
}

// A "scenes" element prints a line per scene child, with empty quotes for a missing attribute.
// Other elements print a line for each of the three attributes they have, and nothing when they
// have none.
void PrintLevelElement(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    if (NameIs(element, "scenes")) {
        for (const TiXmlElement* scene = element.FirstChildElement("scene"); scene != nullptr;
             scene = scene->NextSiblingElement("scene")) {
            const char* name = scene->Attribute("name");
            const char* scenePath = scene->Attribute("path");
            std::printf("  scene \"%s\" path \"%s\"\n", name != nullptr ? name : "", scenePath != nullptr ? scenePath : "");
        }
        return;
    }
    for (const char* attribute : {"scene", "node", "file"}) {
        if (const char* value = attributes.Attribute(attribute)) {
            std::printf("  %s %s=\"%s\"\n", element.Value(), attribute, value);
        }
    }
}

// Looks only at the direct children of the root and picks the printer by element name. Names not
// listed here print nothing, though main still has their cmds checked for unknown keywords.
void PrintDocument(const TiXmlElement& root)
{
    for (const TiXmlElement* child = root.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (NameIs(*child, "entry") || NameIs(*child, "idle") || NameIs(*child, "leave")) {
            PrintNamedList(child->Value(), *child);
        } else if (NameIs(*child, "functions")) {
            PrintFunctions(*child);
        } else if (NameIs(*child, "actions")) {
            PrintActions(*child);
        } else if (NameIs(*child, "scenes") || NameIs(*child, "start") || NameIs(*child, "board") ||
                   NameIs(*child, "variables") || NameIs(*child, "narrations") || NameIs(*child, "items")) {
            PrintLevelElement(*child);
        }
    }
}

}  // namespace

int main(const int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scriptcheck FILE.xml...\n");
        return 1;
    }
    int status = 0;
    // A bad file does not stop the run: the status becomes 1 and the next file follows. Nothing
    // sets it back to 0, so one failure among several files decides the exit status.
    for (int index = 1; index < argc; ++index) {
        TiXmlDocument document;
        // The root is asked for only after a successful parse. A document without a root element
        // also counts as a failure, which makes the dereference below valid.
        if (!ReadDocument(argv[index], document) || document.RootElement() == nullptr) {
            status = 1;
            continue;
        }
        // The reference points into the document, which is created anew for each file, so it must
        // not be kept beyond this pass of the loop.
        const TiXmlElement& root = *document.RootElement();
        const char* type = root.Attribute("type");
        std::printf("%s: <%s>%s%s\n", argv[index], root.Value(), type != nullptr ? " type " : "", type != nullptr ? type : "");
        PrintDocument(root);
        if (ReportUnknownKeywords(argv[index], root) > 0) {
            status = 1;
        }
    }
    return status;
}
