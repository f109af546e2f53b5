#pragma once

#include "platform/Types.h"

#include <string_view>

// A file or folder name from data that may be joined below a data folder: not empty, relative
// (no leading separator, no drive) and without a ".." component.
bool IsContainedDataPath(std::string_view name);

// folder (a backslash follows unless it is empty or ends with one), then middle (may be empty,
// ends with a backslash), then name; false when the name is not
// contained or the path does not fit. A name that is not contained is said on standard error with
// the file that named it (namedBy), or else with the folder.
bool JoinDataPath(char (&out)[kPathFieldSize], const char* folder, const char* middle, const char* name,
                  const char* namedBy = nullptr);

// The same path below the file system's base folder, for the files read straight from disk
// (movies); false as for JoinDataPath.
bool JoinDiskDataPath(char (&out)[kPathFieldSize], const char* folder, const char* middle, const char* name,
                      const char* namedBy = nullptr);
