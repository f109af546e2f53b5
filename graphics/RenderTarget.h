#pragma once

#include "graphics/DeviceResource.h"
#include "platform/RefObject.h"

// Draws into level 0 of a texture made with TextureFlags::RenderTarget. Between Begin and End the
// render device's drawing goes into the texture; there is no depth buffer.
class RenderTarget : public RefObject, public DeviceResource {
public:
    // False when drawing into the target cannot start.
    virtual bool Begin() = 0;
    virtual void End() = 0;

protected:
    ~RenderTarget() override = default;
};
