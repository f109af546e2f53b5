#pragma once

#include "platform/Types.h"

// The catalogue of adventures the game starts from: one adventure.
class AppInfo {
public:
    bool Init();
    i32 GetLevelCount() const;
    const char* GetLevelName(i32 index) const;
    const char* GetLevelDir(i32 index) const;
    bool GetEndFlag() const;

private:
    char name[kNameFieldSize] = {};
    char dir[kNameFieldSize] = {};
};

extern AppInfo* g_appInfo;
