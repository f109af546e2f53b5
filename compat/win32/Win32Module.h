#pragma once

// The program's own file: the executable's path in Windows form ("\opt\g\caldrevin", CP1250).

#include "compat/win32/Win32Types.h"

// module must be null. Copies at most size - 1 characters and a terminating zero; returns the
// length copied, or size when the path was cut.
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);

// Tests: the folder (a Linux path) that GetModuleFileNameA reports the executable in; null
// restores the real one.
void SetModuleFolderForTesting(const char* diskFolder);
