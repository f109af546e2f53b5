#pragma once

#include "platform/Types.h"

#include <string_view>

// A file or folder name from data that may be joined below a data folder: not empty, relative
// (no leading separator, no drive) and without a ".." component.
bool IsContainedDataPath(std::string_view name);

// folder, then middle (may be empty, ends with a backslash), then name; false when the name is not
// contained or the path does not fit.
bool JoinDataPath(char (&out)[kPathFieldSize], const char* folder, const char* middle, const char* name);
