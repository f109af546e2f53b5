#pragma once

#include "graphics/DeviceResource.h"
#include "platform/RefObject.h"
#include "platform/Types.h"

class Bitmap;

// A picture held by the render device, made by RenderDevice::CreateTexture and released.
class Texture : public RefObject, public DeviceResource {
public:
    // Converts a whole 24- or 32-bit bitmap (its part inside the texture) into the texel format,
    // with every mip level when the texture has a chain.
    virtual void Upload(const Bitmap& bitmap) = 0;
    // Copies the 24-bit bitmap's window starting at (srcX, srcY) into level 0, row by row to the
    // start of each texture row; everyOtherRow skips a source row after each row copied.
    virtual void CopyFromBitmap(i32 srcX, i32 srcY, const Bitmap& bitmap, bool everyOtherRow) = 0;
    // Does nothing.
    virtual void Reserved3() = 0;

protected:
    ~Texture() override = default;
};
