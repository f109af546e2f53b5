/*
 * Reads one layer of a panorama, decoding its faces at once or keeping their bytes for later. Read
 * takes the name and a fixed block, creates a face object for each side the block marks as
 * present, and then either runs ReadFaces on the stream or fills the pending buffer. Decode later
 * runs the same ReadFaces on that buffer, so both ways share one record format.
 */
#include "graphics/PanoramaLayer.h"

#include "graphics/ImageBytes.h"
#include "platform/Stream.h"

#include <algorithm>
#include <new>

namespace {

constexpr u32 kBlockSize = 35;
constexpr u32 kSkippedBytes = 25;
// The block is a 4-byte face data size, 25 bytes that are not used and six presence flags: 4 + 25
// + 6 = 35.
constexpr u32 kFacePresentOffset = 4 + kSkippedBytes;

}  // namespace

bool PanoramaLayer::Read(Stream& stream, const bool decodeNow, const char* const sourceName)
{
    source = sourceName;
    if (!ReadName(stream)) {
        return false;
    }
    u8 block[kBlockSize];
    if (stream.Read(block, kBlockSize) != kBlockSize) {
        return false;
    }
    for (i32 face = 0; face < kPanoramaFaceCount; ++face) {
        if (block[kFacePresentOffset + face] != 0) {
            faces[face].reset(new (std::nothrow) PanoramaFace);
            if (faces[face] == nullptr) {
                return false;
            }
        }
    }
    if (!decodeNow) {
        const u32 faceDataSize = LoadU32(block);
        // The size is compared with the bytes left before the buffer is filled, so an oversized
        // field fails early.
        return faceDataSize <= BytesLeft(stream) && pending.OpenFrom(stream, faceDataSize) &&
               pending.GetSize() == faceDataSize;
    }
    // Read in place: the records end where the last present face's picture ends, whatever the
    // size field says.
    if (!ReadFaces(stream)) {
        return false;
    }
    visible = 1;
    decoded = 1;
    return true;
}

bool PanoramaLayer::ReadName(Stream& stream)
{
    u8 lengthBytes[2];
    if (stream.Read(lengthBytes, 2) != 2) {
        return false;
    }
    const u32 length = LoadU16(lengthBytes);
    if (length > BytesLeft(stream)) {
        return false;
    }
    const u32 kept = std::min<u32>(length, kNameFieldSize - 1);
    if (stream.Read(name, kept) != kept) {
        return false;
    }
    name[kept] = '\0';
    // The part of a long name that does not fit is skipped, so the stream stands at the layer
    // block again.
    if (length > kept) {
        stream.Seek(static_cast<i32>(length - kept), kSeekFromCurrent);
    }
    return true;
}

bool PanoramaLayer::ReadFaces(Stream& stream)
{
    for (i32 face = 0; face < kPanoramaFaceCount; ++face) {
        // Records follow each other in side order without lengths, so after a bad one the start of
        // the next is unknown and reading stops.
        if (faces[face] != nullptr && !faces[face]->Read(stream, face, source)) {
            return false;
        }
    }
    return true;
}

void PanoramaLayer::Decode()
{
    if (decoded != 0) {
        return;
    }
    // Set before reading, so records that fail are not tried again.
    decoded = 1;
    pending.Rewind();
    ReadFaces(pending);
}

void PanoramaLayer::Turn(const Matrix4& rotation)
{
    for (const std::unique_ptr<PanoramaFace>& face : faces) {
        if (face != nullptr) {
            face->Turn(rotation);
        }
    }
}
