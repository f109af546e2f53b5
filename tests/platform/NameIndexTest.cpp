#include "platform/NameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LookupCase {
    const char* name;
    u32 position;
};

// Positions 0 to 4: "Door.Hall", "map", "DOOR.hall" (the same name again), "\xC9j" (a byte past
// ASCII), "".
TEST(NameIndex, FindsTheFirstPositionWithoutRegardToAsciiCaseOnly)
{
    NameIndex index;
    for (const char* name : {"Door.Hall", "map", "DOOR.hall", "\xC9j", ""}) {
        index.Add(name);
    }
    EXPECT_EQ(index.Count(), 5u);
    const std::vector<LookupCase> cases = {
        {"door.hall", 0}, {"DOOR.HALL", 0}, {"MAP", 1}, {"\xC9J", 3}, {"\xE9j", NameIndex::kNone},
        {"", 4},          {"door.hal", NameIndex::kNone}, {"door.hall ", NameIndex::kNone}, {"mapx", NameIndex::kNone},
    };
    for (const LookupCase& lookup : cases) {
        EXPECT_EQ(index.Find(lookup.name), lookup.position) << lookup.name;
    }
    index.Clear();
    EXPECT_EQ(index.Find("map"), NameIndex::kNone);
    index.Add("MAP");
    EXPECT_EQ(index.Find("map"), 0u) << "positions count again from 0";
}

// Many names, each found at its place, none found for names the index never took.
TEST(NameIndex, EveryOneOfManyNamesIsFoundAtItsPlace)
{
    constexpr u32 kNames = 50000;
    NameIndex index;
    for (u32 position = 0; position < kNames; ++position) {
        index.Add("Name_" + std::to_string(position));
    }
    for (u32 position = 0; position < kNames; ++position) {
        ASSERT_EQ(index.Find("NAME_" + std::to_string(position)), position);
        ASSERT_EQ(index.Find("other_" + std::to_string(position)), NameIndex::kNone);
    }
}

}  // namespace
