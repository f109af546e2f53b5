#pragma once

#include "platform/Types.h"

#include <vector>

class Stream;
class TiXmlNode;

// A level variable: its full dotted name, its value and its starting value.
struct Variable {
    char name[kNameFieldSize] = {};
    i32 value = 0;
    i32 def = 0;
};

// One variable of the variables section of a save file.
struct VariableSaveEntry {
    char name[kNameFieldSize] = {};
    i32 value = 0;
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
    // Reads the section without touching a table; false when it ends early or its count does not
    // fit in the bytes left.
    static bool ReadSection(Stream& stream, std::vector<VariableSaveEntry>& entries);
    // Sets the variables the entries name; unknown names are skipped.
    void ApplySection(const std::vector<VariableSaveEntry>& entries);
    // ReadSection, then ApplySection; nothing changes when the section does not read.
    bool Load(Stream& stream);

    i32 Count() const { return static_cast<i32>(variables.size()); }
    const Variable& At(const i32 index) const { return variables[static_cast<std::size_t>(index)]; }

private:
    void Declare(const TiXmlNode* parent, const char* classPath);

    std::vector<Variable> variables;
};
