#pragma once

#include "platform/Types.h"
#include "scene/ScriptAction.h"

#include <memory>
#include <vector>

// A parsed action list: owns its records in statement order.
class CommandList {
public:
    CommandList() = default;
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    CommandList(CommandList&&) noexcept = default;
    CommandList& operator=(CommandList&&) noexcept = default;
    ~CommandList() = default;

    // Makes the list empty.
    void Init();
    // Deletes every record and frees the array.
    void Destroy();

    // Room for count records, allocated once before the list is filled.
    void Reserve(i32 count);
    void Append(std::unique_ptr<ScriptAction> action);

    i32 Count() const { return static_cast<i32>(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    const ScriptAction& At(const i32 index) const { return *items[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<ScriptAction>> items;
};
