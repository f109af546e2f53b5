#pragma once

#include "game/AdventureCatalogue.h"
#include "platform/Types.h"

// The catalogue of adventures the game starts from: one adventure.
class AppInfo final : public IAdventureCatalogue {
public:
    bool Init();
    i32 GetLevelCount() const override;
    const char* GetLevelName(i32 index) const override;
    const char* GetLevelDir(i32 index) const override;
    bool GetEndFlag() const override;

private:
    char name[kNameFieldSize] = {};
    char dir[kNameFieldSize] = {};
};

extern AppInfo* g_appInfo;
