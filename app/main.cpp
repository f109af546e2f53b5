/*
 * Hands the process over to WinMain, whose result becomes the exit code.
 */
#include "app/Entry.h"
#include "compat/win32/Win32Window.h"

int main()
{
    return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, 0);
}
