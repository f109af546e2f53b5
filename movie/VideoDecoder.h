#pragma once

#include "platform/Types.h"

class Bitmap;

// Decodes MPEG-4 frames of one size into 24-bit pictures. Used by one thread at a time.
class IVideoDecoder {
public:
    virtual ~IVideoDecoder() = default;
    // Destroys any decoder made before.
    virtual bool Create(i32 width, i32 height) = 0;
    // One coded frame into a bitmap made by Bitmap::Create24 with the decoder's size; true when a
    // picture was decoded.
    virtual bool Decode(const u8* bytes, u32 length, Bitmap& target) = 0;
    virtual void Destroy() = 0;
};

// The decoder of xvidcore.
class VideoDecoder final : public IVideoDecoder {
public:
    VideoDecoder() = default;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;
    ~VideoDecoder() override;

    bool Create(i32 width, i32 height) override;
    // Goes on past configuration headers until a picture is decoded or the bytes end. A stream
    // that declares another size than the decoder's is refused, now and until the next Create.
    bool Decode(const u8* bytes, u32 length, Bitmap& target) override;
    void Destroy() override;

    bool IsCreated() const { return handle != nullptr; }

private:
    bool FitsTarget(const Bitmap& target) const;

    i32 width = 0;
    i32 height = 0;
    void* handle = nullptr;
    bool sizeRefused = false;
};
