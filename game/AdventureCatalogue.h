#pragma once

#include "platform/Types.h"

// The adventures the game offers: display names and folders relative to the data folder.
class IAdventureCatalogue {
public:
    virtual i32 GetLevelCount() const = 0;
    virtual const char* GetLevelName(i32 index) const = 0;
    virtual const char* GetLevelDir(i32 index) const = 0;
    // Whether the game was finished in an earlier run.
    virtual bool GetEndFlag() const = 0;

protected:
    ~IAdventureCatalogue() = default;
};
