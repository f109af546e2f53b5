#pragma once

#include "platform/Types.h"

class TiXmlDocument;

// The folder of a path: up to and including its last backslash, else ".\".
void FolderOfPath(const char* path, char (&folder)[kPathFieldSize]);
// folder + name; false (and an empty path) when the result would pass 259 characters.
bool JoinPath(const char* folder, const char* name, char (&path)[kPathFieldSize]);
// An XML file of the GUI: through the packages when the resource manager reads them, else from
// disk. False when the file cannot be opened or parsed.
bool LoadGuiXml(const char* path, TiXmlDocument& document);
