#pragma once

#include "compat/win32/Win32Types.h"

// Private-profile (INI) files. Paths are the engine's Windows-form paths.

// Copies the value of key in section (or the default when the file, section or key is missing)
// into the buffer, at most 255 characters and the terminating zero; returns the characters copied.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
    DWORD bufferSize, const char* fileName);

// Sets key in section to text, creating the file, the section or the key as needed; every other
// line stays as it was. FALSE when the file could not be updated.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* text, const char* fileName);
