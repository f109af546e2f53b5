#pragma once

#include "platform/NameIndex.h"
#include "platform/Types.h"

#include <functional>
#include <optional>
#include <vector>

class ReadStop;
class Stream;
class TiXmlNode;

// A level variable: its full dotted name, its value and its starting value.
struct Variable {
    char name[kNameFieldSize] = {};
    i32 value = 0;
    i32 def = 0;
};

// One variable of the variables section of a save file, its name cut to 99 characters.
struct VariableSaveEntry {
    char name[kNameFieldSize] = {};
    i32 value = 0;
};

// The variables section of a save file as read against a table: by the table's position, the
// value the section gives each variable it names (its last entry for one counts).
struct VariableSaveSection {
    std::vector<std::optional<i32>> values;
};

// The declared variables of one level, in file order (depth first through classes). Only
// declared names exist; names compare without regard to ASCII case.
class VariableTable {
public:
    VariableTable() = default;
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    void Init();
    void Destroy();
    void Clear();

    // Reads the variables file through the file system. On failure the table keeps what it had.
    bool LoadFile(const char* path);
    // Clears the table, then declares the "var" and "class" elements under the document's
    // first node.
    void Parse(const TiXmlNode* firstNode);

    Variable* Find(const char* name);
    const Variable* Find(const char* name) const;
    // True when a variable named className.something holds the value.
    bool ClassHasValue(const char* className, i32 value) const;
    void ResetToDefaults();

    // The variables section of a save file: i32 count, then {name, i32 value} per variable.
    bool Save(Stream& stream) const;
    // Hands the section's entries to take one by one; false when the section ends early, its count
    // does not fit in the bytes left or take answers false (the read ends there).
    static bool ReadEntries(Stream& stream, const std::function<bool(const VariableSaveEntry&)>& take);
    // Reads the section, matching each entry's name as it comes: entries that name no variable are
    // passed over, so what the section holds follows the table, not the file. Nothing of the table
    // changes. False as ReadEntries, or when stop says so.
    bool ReadSection(Stream& stream, VariableSaveSection& section, ReadStop& stop) const;
    // Sets the variables the section gives values.
    void ApplySection(const VariableSaveSection& section);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

    i32 Count() const { return static_cast<i32>(variables.size()); }
    const Variable& At(const i32 index) const { return variables[static_cast<std::size_t>(index)]; }

private:
    void Declare(const TiXmlNode* parent, const char* classPath);

    std::vector<Variable> variables;
    // The variables' names.
    NameIndex index;
};
