#pragma once

#include "platform/ReadStop.h"
#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// A list of a save file matched against a table as it is read: by the table's position, the value
// the list gives each record it names (its last entry for one counts). Entries that name no record
// are passed over as they come, so what is held follows the table, not the file.

// readEntries(take) hands the list's entries to take one by one and answers whether the whole list
// read; positionOf(entry) is the position of the record the entry names (any position past the
// table for none), valueOf(entry) what it gives that record. False when the list does not read or
// stop says so; values are then left as they were.
template <typename Value, typename ReadEntries, typename PositionOf, typename ValueOf>
bool ReadMatchedValues(const std::size_t recordCount, ReadStop& stop, ReadEntries&& readEntries,
                       PositionOf&& positionOf, ValueOf&& valueOf, std::vector<std::optional<Value>>& values)
{
    std::vector<std::optional<Value>> read(recordCount);
    const bool whole = readEntries([&](const auto& entry) {
        if (const u32 position = positionOf(entry); position < read.size()) {
            read[position] = valueOf(entry);
        }
        return !stop.AfterEntry();
    });
    if (!whole) {
        return false;
    }
    values = std::move(read);
    return true;
}

// Each record's field takes the value the list gave it, if any.
template <typename Value, typename Record>
void ApplyMatchedValues(const std::vector<std::optional<Value>>& values, std::vector<Record>& records,
                        Value Record::*const field)
{
    for (std::size_t position = 0; position < values.size() && position < records.size(); ++position) {
        if (values[position].has_value()) {
            records[position].*field = *values[position];
        }
    }
}
