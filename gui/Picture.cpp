/*
 * Wraps a still image or an animation behind one set of calls, branching on isAnimation. Load
 * records the path and the size, Restore reads the pixels from that path, and Invalidate drops
 * them but keeps the path, so Restore can run again. The loaded flag guards the operations after
 * Load, and held switches an animation between running and standing on one frame.
 */
#include "gui/Picture.h"

#include "graphics/AnimatedImage.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "gui/GuiFile.h"
#include "platform/DataPath.h"
#include "platform/Text.h"

#include <new>
#include <string_view>

namespace {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The last three characters of the name, or an empty text for a shorter name.
std::string_view ExtensionOf(const char* const name)
{
    const std::string_view text = name;
    return text.size() >= 3 ? text.substr(text.size() - 3) : std::string_view();
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr members need the complete
// image classes to delete them, and the header only declares those.
Picture::Picture() = default;

Picture::~Picture() = default;

bool Picture::Load(const char* const name, const char* const folder)
{
    // Freeing first means that each failure below leaves the picture unloaded, not showing the
    // previous file.
    Free();
    if (!JoinDataPath(path, folder, nullptr, name)) {
        return false;
    }
    const std::string_view extension = ExtensionOf(name);
    if (EqualsNoCase(extension, "kim")) {
        image.reset(new (std::nothrow) TiledImage());
        isAnimation = 0;
        // When the header cannot be read, the image object stays allocated but loaded remains 0,
        // so the other methods ignore it.
        loaded = image != nullptr && TiledImage::ReadSize(path, &width, &height) ? 1 : 0;
    } else if (EqualsNoCase(extension, "kan")) {
        animation.reset(new (std::nothrow) AnimatedImage());
        isAnimation = 1;
        loaded = animation != nullptr && AnimatedImage::ReadSize(path, &width, &height) ? 1 : 0;
    }
    return loaded != 0;
}

void Picture::Free()
{
    image.reset();
    animation.reset();
    loaded = 0;
    held = 0;
}

void Picture::Restore()
{
    if (loaded == 0) {
        return;
    }
    const bool packages = ReadsFromPackages();
    if (isAnimation != 0) {
        if (packages) {
            animation->Load(path);
        } else {
            animation->LoadFile(path);
        }
        return;
    }
    const bool read = packages ? image->Load(path) : image->LoadFile(path);
    // After a failed read there is nothing new to upload, so the upload is skipped.
    if (read) {
        image->Upload(true);
    }
}

void Picture::Invalidate()
{
    if (loaded == 0) {
        return;
    }
    if (isAnimation != 0) {
        animation->Clear();
    } else {
        image->ReleaseTextures();
    }
}

void Picture::Attach(const i32 x, const i32 y, Sprite& sprite) const
{
    if (loaded == 0) {
        return;
    }
    if (isAnimation != 0) {
        sprite.BuildFromAnimation(*animation, false, 0.0f, kWhite);
    } else {
        sprite.Build(*image, false, 0.0f, kWhite);
    }
    // The quads are built around the origin, so the position is added afterwards as an offset.
    if (x != 0 || y != 0) {
        sprite.Translate(static_cast<f32>(x), static_cast<f32>(y), 0.0f);
    }
}

void Picture::Play(const bool loop)
{
    if (loaded == 0 || isAnimation == 0) {
        return;
    }
    // Ends the hold of SetFrame; otherwise Draw would keep to the decoded frame and IsPlaying
    // would answer false.
    held = 0;
    animation->Play(loop);
}

void Picture::Draw(const Sprite& sprite) const
{
    if (loaded == 0) {
        return;
    }
    if (isAnimation == 0) {
        image->Draw(sprite);
    } else if (held != 0) {
        animation->Picture().Draw(sprite);
    } else {
        animation->Draw(sprite);
    }
}

void Picture::DrawCropped(const Sprite& sprite, const i32 visibleWidth) const
{
    if (loaded != 0 && isAnimation == 0) {
        image->DrawCropped(sprite, visibleWidth);
    }
}

bool Picture::IsPlaying() const
{
    if (loaded == 0 || isAnimation == 0 || held != 0) {
        return false;
    }
    // Updating first makes the answer current. A held animation has returned above, so this call
    // does not touch its frame.
    animation->Update();
    return animation->IsPlaying();
}

void Picture::SetFrame(const i32 n)
{
    if (loaded == 0 || isAnimation == 0 || n < 0 || n >= animation->FrameCount()) {
        return;
    }
    // Set even when frame n is already the current one, since the animation must stop there too;
    // only the decoding is saved.
    held = 1;
    if (n != animation->Frame()) {
        animation->DecodeFrame(n);
    }
}
