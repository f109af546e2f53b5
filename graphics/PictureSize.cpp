/*
 * Refuses pictures with too many pixels and reports them. Only the product counts, not the sides:
 * 8192 x 8192 passes and 8192 x 8193 does not. A zero or negative side also passes, so callers
 * must handle that themselves.
 */
#include "graphics/PictureSize.h"

#include "compat/win32/Win32Stderr.h"

bool PictureSizeFits(const i64 width, const i64 height, const char* const name)
{
    if (width <= 0 || height <= 0 || static_cast<u64>(width) * static_cast<u64>(height) <= kMostPicturePixels) {
        return true;
    }
    const bool named = name != nullptr && name[0] != '\0';
    SayOnStderr("caldrevin: %s%s%s declares %lld x %lld pixels, more than the %llu (8192 x 8192) a picture may "
                "hold; not read\n",
                named ? "the picture \"" : "a picture", named ? name : "", named ? "\"" : "",
                static_cast<long long>(width), static_cast<long long>(height),
                static_cast<unsigned long long>(kMostPicturePixels));
    return false;
}
