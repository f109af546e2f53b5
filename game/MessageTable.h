#pragma once

#include "platform/Types.h"

#include <optional>
#include <string>
#include <vector>

class TiXmlElement;

// One message box text: each part is absent when the file gave none.
struct Message {
    bool defined = false;
    std::optional<std::string> text;
    std::optional<std::string> caption;
};

// The texts and captions of the message boxes by message id, from "system\messages.xml".
class MessageTable {
public:
    // False when the file is missing or does not parse; the table is then left as it was.
    bool Load();
    // As many records as the root has child nodes; each "message" child fills the record of its
    // "id" (a child without one takes the previous child's id). Ids outside the table are skipped;
    // a repeated id replaces the earlier message.
    void Parse(const TiXmlElement* root);

    // Null for an id outside the table or one that no "message" child named.
    const Message* Find(i32 id) const;
    // Null when the message or that part of it is missing.
    const char* Text(i32 id) const;
    const char* Caption(i32 id) const;

    i32 Count() const { return static_cast<i32>(records.size()); }

private:
    std::vector<Message> records;
};
