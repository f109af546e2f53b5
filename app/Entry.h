#pragma once

#include "compat/win32/Win32Types.h"

// The program's entry: builds the application, runs it and returns its exit status.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
