#pragma once

#include "compat/win32/Win32Types.h"

#include <vector>

// Private-profile (INI) files. Paths are the engine's Windows-form paths.

// Copies the value of key in section (or the default when the file, section or key is missing)
// into the buffer, at most 255 characters and the terminating zero; returns the characters copied.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
    DWORD bufferSize, const char* fileName);

// Sets key in section to text, creating the file, the section or the key as needed; every other
// line stays as it was. The file is replaced whole: written beside it under this process's own
// temporary name, flushed, and renamed over it with the rename flushed. FALSE when the file could
// not be updated (GetLastError says why); the file is then as it was.
// With section, key and text all null, the writes deferred for the file are made (see below).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* text, const char* fileName);

// From now on the writes to the file are kept in memory, and reads of it see them, until
// WritePrivateProfileStringA(NULL, NULL, NULL, fileName) makes them in one replacement of the file
// (applied to the file as it is then) and ends the deferral.
void DeferPrivateProfileWrites(const char* fileName);

// The numbers (from 1) of the lines of the file that the reader skips as no setting: text without
// "=" that is no section header or comment, a key before the first section or without a name,
// and lines holding control characters. Empty when the file is missing or cannot be read.
std::vector<DWORD> UnreadableProfileLines(const char* fileName);
