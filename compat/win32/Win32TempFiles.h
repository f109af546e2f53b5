#pragma once

// A file is replaced by writing a temporary file beside it and renaming that over it. Each process
// writes through a name of its own, "<file>.<process id>.tmp", so that two copies of the program
// replacing the same file at once never rename each other's half-written bytes.

#include "compat/win32/Win32Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

DWORD GetCurrentProcessId();

// This process's temporary name for the file, both in the engine's Windows form; false when it
// does not fit in outSize characters with its terminating zero.
bool TemporaryFileFor(const char* path, char* out, std::size_t outSize);

// Replaces the file (Windows form) with the bytes: this process's temporary file beside it is
// written and flushed, then renamed over it with the rename flushed. False when a step fails
// (GetLastError says why); the file is then as it was and the temporary file removed.
bool ReplaceWholeFile(const char* path, std::string_view bytes);

// Keeps the file (Windows form) aside under the first free name of "<file>.bad", "<file>.2.bad", ...
// "<file>.99.bad", written into out. When all are taken it replaces the oldest kept file of them
// (by the time it was last written; kept folders stay), and standard error says which. False with
// out empty when the file cannot be moved (GetLastError says why).
bool KeepFileAside(const char* path, char* out, std::size_t outSize);

// For fuzz targets: the folder (a Linux path) and all below it are removed once this process
// ends, however it ends (a crash, an abort or a kill too, of this process or of its whole process
// group): a watcher process, in a session of its own by the time this returns, waits for the end
// and removes it.
void RemoveFolderAtProcessEndForTesting(const char* diskFolder);

// Removes what replacements of the file that did not finish left beside it: "<file>.tmp" and the
// "<file>.<process id>.tmp" of processes that no longer run (a running copy's file is its own).
// Returns the disk paths removed, for the caller to tell.
std::vector<std::string> RemoveLeftoverTemporaries(const char* path);
