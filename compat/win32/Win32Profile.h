#pragma once

#include "compat/win32/Win32Types.h"

#include <vector>

// Private-profile (INI) files. Paths are the engine's Windows-form paths.

// The most bytes a profile file may hold: a settings file holds a few hundred. A larger file is
// never read whole: reads of it give their defaults and writes to it fail (ERROR_FILE_TOO_LARGE).
// A write never makes a file larger (see WritePrivateProfileStringA).
inline constexpr DWORD kLargestProfileFile = 1u << 20;

// Copies the value of key in section (or the default when the file, section or key is missing)
// into the buffer, at most 255 characters and the terminating zero; returns the characters copied.
// Lines that hold no setting (see UnreadableProfileLines) are passed over.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
    DWORD bufferSize, const char* fileName);

// Sets key in section to text, creating the file, the section or the key as needed; every other
// line stays as it was. The file is replaced whole: written beside it under this process's own
// temporary name, flushed, and renamed over it with the rename flushed. FALSE when the file could
// not be updated (GetLastError says why); the file is then as it was.
// A file that would pass kLargestProfileFile is written smaller, so that it is read again, and
// standard error says so: first without the lines no lookup takes (comments, blank lines, lines
// that hold no setting, settings no lookup reaches); then with every value as a lookup gives it
// (no blanks around it, at most 255 characters); then, for a held file, with only the settings
// looked up or written while it was held. When even that passes the bound, FALSE
// (ERROR_FILE_TOO_LARGE).
// With section, key and text all null, the writes kept for a held file are made (see below).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* text, const char* fileName);

// How the file was found when it was taken into memory.
enum class ProfileHold { kRead, kMissing, kTooLarge, kUnreadable };

// Reads the file (named as the other calls will name it) once into memory: from now on reads of
// it are served from that copy and writes to it are kept there, until
// WritePrivateProfileStringA(NULL, NULL, NULL, fileName) makes them in one replacement of the file
// (applied to the file as it is then) and ends the hold. A file that is missing, larger than
// kLargestProfileFile or cannot be read is held empty. Holding a held file again reads it again,
// the writes kept so far staying.
ProfileHold HoldPrivateProfile(const char* fileName);
// Holds the file as above unless it is held already, so that the writes that follow reach it in
// one replacement.
void DeferPrivateProfileWrites(const char* fileName);
// Ends the hold of the file, its kept writes dropped.
void ReleasePrivateProfile(const char* fileName);

// The numbers (from 1) of the lines of the file that no lookup takes: text without "=" that is no
// section header or comment, a key without a name, before the first section or below a header whose
// name came before, a key whose name came before in its section, and lines holding control
// characters (also a section header: it ends the section before it, and its keys belong to none).
// Empty when the file is missing or cannot be read.
std::vector<DWORD> UnreadableProfileLines(const char* fileName);
