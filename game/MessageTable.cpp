/*
 * Reads message box texts from an XML file into a vector whose position is the message id. Load
 * opens the file and hands its root to Parse, which rebuilds the vector; Text and Caption both
 * look up through Find, which hides slots no message has filled.
 */
#include "game/MessageTable.h"

#include "compat/win32/Win32Stderr.h"
#include "platform/FileHandle.h"
#include "platform/Xml.h"

#include <cstring>

namespace {

constexpr const char* kMessagesFile = "system\\messages.xml";

std::optional<std::string> CopyOfAttribute(const XmlElementRef& element, const char* name)
{
    // The value is copied because the document it belongs to is a local of Load and is gone once
    // Load returns.
    const char* const value = element.Attribute(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

const char* TextOf(const std::optional<std::string>& part)
{
    // The pointer leads into the stored string, so it must not be kept across the next Parse.
    return part.has_value() ? part->c_str() : nullptr;
}

}  // namespace

bool MessageTable::Load()
{
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(kMessagesFile) || !LoadXml(stream, document) || document.RootElement() == nullptr) {
        return false;
    }
    Parse(document.RootElement());
    return true;
}

void MessageTable::Parse(const TiXmlElement* const root)
{
    records.clear();
    if (root == nullptr) {
        return;
    }
    records.resize(static_cast<std::size_t>(XmlCountChildren(root)));
    // Declared outside the loop so that it carries over. With three children, the ids 0, 2 and
    // none fill record 0, then record 2 twice; an id of 3 would be skipped.
    i32 id = 0;
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "message") != 0) {
            continue;
        }
        const XmlElementRef element(child);
        element.IntAttribute("id", id);
        if (id < 0 || id >= Count()) {
            SayOnStderr("caldrevin: messages: message id %d skipped: ids run from 0 to %d\n", id, Count() - 1);
            continue;
        }
        Message& record = records[static_cast<std::size_t>(id)];
        record.defined = true;
        // Both parts are assigned even when absent, so a repeated id without "cap" also removes
        // the earlier caption.
        record.text = CopyOfAttribute(element, "msg");
        record.caption = CopyOfAttribute(element, "cap");
    }
}

const Message* MessageTable::Find(const i32 id) const
{
    if (id < 0 || id >= Count()) {
        return nullptr;
    }
    const Message& record = records[static_cast<std::size_t>(id)];
    return record.defined ? &record : nullptr;
}

const char* MessageTable::Text(const i32 id) const
{
    const Message* const record = Find(id);
    return record != nullptr ? TextOf(record->text) : nullptr;
}

const char* MessageTable::Caption(const i32 id) const
{
    const Message* const record = Find(id);
    return record != nullptr ? TextOf(record->caption) : nullptr;
}
