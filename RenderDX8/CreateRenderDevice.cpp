/*
 * Makes the Direct3D 8 renderer behind the RenderDevice interface and gives it back through
 * Release; a failed allocation leaves *out untouched.
 */
#include "RenderDX8/RenderDx8.h"

#include <new>

bool CreateRenderDevice(RenderDevice** const out, const char*)
{
    RenderDx8* const renderer = new (std::nothrow) RenderDx8();
    if (renderer == nullptr) {
        return false;
    }
    *out = renderer;
    return true;
}

void DestroyRenderDevice(RenderDevice* const device)
{
    if (device != nullptr) {
        static_cast<RenderDx8*>(device)->Release();
    }
}
