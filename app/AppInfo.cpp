/*
 * Serves a fixed catalogue of one adventure: Init fills two buffers, and the two string getters
 * return them whatever the index.
 */
#include "app/AppInfo.h"

#include <cstdio>

AppInfo* g_appInfo = nullptr;

bool AppInfo::Init()
{
    std::snprintf(name, sizeof(name), "%s", "Caldrevin");
    std::snprintf(dir, sizeof(dir), "%s", "level_00");
    return true;
}

i32 AppInfo::GetLevelCount() const
{
    return 1;
}

const char* AppInfo::GetLevelName(i32) const
{
    return name;
}

const char* AppInfo::GetLevelDir(i32) const
{
    return dir;
}

bool AppInfo::GetEndFlag() const
{
    return false;
}
