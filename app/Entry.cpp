/*
 * Runs one Application in an inner scope, so it is destroyed before the memory pool shuts down.
 */
#include "app/Entry.h"

#include "app/Application.h"
#include "platform/MemoryPool.h"

namespace {

HINSTANCE g_moduleInstance = nullptr;

}  // namespace

int WinMain(const HINSTANCE instance, HINSTANCE, char*, int)
{
    g_moduleInstance = instance;
    i32 result = 0;
    {
        Application application;
        result = application.Run();
    }
    GetMemoryPool().Shutdown();
    return result;
}
