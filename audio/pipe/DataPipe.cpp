/*
 * Moves bytes and bits between a caller and a source or sink reached through the virtual Do hooks.
 * Stream calls hop to the innermost pipe, whose buffers, position and error state serve the whole
 * chain. Seekable pipes track the caller's position apart from the source's and seek the source
 * when the two differ; sequential pipes cannot go back, so they keep unread bytes and queue
 * writes. Pending bits go out before whole bytes, and queued data before a close. Read and Write
 * return 0 until Init has set their flags.
 */
#include "audio/pipe/DataPipe.h"

#include <algorithm>
#include <cstring>

namespace {

// Size of the stack buffer Read uses to skip: 600 bytes go by as 256, 256 and 88.
constexpr u32 kSkipPiece = 256;

// The earlier error wins, and results that are not negative collapse to 0.
i32 FirstNegative(const i32 first, const i32 second)
{
    return first < 0 ? first : (second < 0 ? second : 0);
}

}  // namespace

// Virtual calls made here no longer reach a derived class, so a pipe that overrides DoClose has to
// call Close in its own destructor too.
DataPipe::~DataPipe()
{
    Close();
}

// Returns this when nothing is attached, which callers use to tell whether to forward. The chain
// must not loop back on itself, or the walk would not end.
DataPipe* DataPipe::Innermost()
{
    DataPipe* pipe = this;
    while (pipe->inner != nullptr) {
        pipe = pipe->inner;
    }
    return pipe;
}

// Leaves inner and ownsInner to the caller. Both buffers fall back to capacity 0 and queued bytes
// are dropped unwritten, so flushing has to come before and buffer sizes have to be set again
// afterwards.
void DataPipe::ResetState()
{
    readBuffer.Resize(0);
    writeBuffer.Resize(0);
    readHeld = readPos = 0;
    readStart = 0;
    writeHeld = 0;
    readBitsReversed = writeBitsReversed = false;
    readBitPos = currentByte = 0;
    pendingBitCount = pendingBits = 0;
    unwrittenOnes = false;
    fillByte = -1;
    atEnd = error = 0;
    position = processed = length = sourcePosition = 0;
    tee = nullptr;
    flags = 0;
}

// The pipe should be closed beforehand, since inner is cleared here without being closed or
// deleted. The source must already stand at newPosition: both positions start equal, so the first
// read does not seek.
void DataPipe::Init(const u32 newFlags, const i32 newPosition, const i32 newLength)
{
    ResetState();
    inner = nullptr;
    ownsInner = false;
    flags = newFlags | kPipeOpen;
    position = sourcePosition = newPosition;
    length = newLength;
}

void DataPipe::Attach(DataPipe* const newInner, const bool owns, const u32 clearFlags,
                      const i32 newPosition, const i32 newProcessed, const i32 newLength)
{
    inner = newInner;
    ownsInner = owns;
    if (newInner == nullptr) {
        return;
    }
    // Operations run on the inner pipe, so its flags decide: clearing kPipeWritable here makes
    // writes through the outer pipe return 0.
    newInner->flags &= ~clearFlags;
    // -1 keeps the inner pipe's own value, here and for the two values below; 0 is a real value
    // and overwrites.
    if (newPosition != -1) {
        newInner->position = newPosition;
    }
    if (newProcessed != -1) {
        newInner->processed = newProcessed;
    }
    if (newLength != -1) {
        newInner->length = newLength;
    }
}

// With an inner pipe attached, closing is passed down and this pipe's own DoClose is not called.
// An inner pipe that is not owned is closed as well, just not deleted.
i32 DataPipe::Close()
{
    if (inner != nullptr) {
        const i32 result = inner->Close();
        if (ownsInner) {
            delete inner;
        }
        inner = nullptr;
        ownsInner = false;
        ResetState();
        return FirstNegative(result, 0);
    }
    // ResetState clears the open flag, so closing twice is harmless.
    if ((flags & kPipeOpen) == 0) {
        return 0;
    }
    // DoClose needs the flags, the queued bytes and the position, so the reset has to wait until
    // it returns.
    const i32 result = DoClose();
    ResetState();
    return FirstNegative(result, 0);
}

void DataPipe::Sync()
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        pipe->Sync();
        return;
    }
    // Bits go first: on a sequential pipe their padded byte joins the write queue, which the next
    // line then empties.
    FlushBits();
    FlushWriteBuffer(0);
    if (IsSeekable()) {
        // Buffered reading runs ahead of the caller. With 256 bytes fetched from 0 and 10 of them
        // consumed, the source stands at 256 and is brought back to 10.
        DropReadBuffer();
        sourcePosition = DoSeek(position);
    }
}

// An override replaces this step, so it must call Sync itself while its source or sink is still
// usable.
i32 DataPipe::DoClose()
{
    Sync();
    return 0;
}

// The default hooks move nothing, so a derived pipe overrides those it supports. A 0 from here
// looks like the end of the data.
u32 DataPipe::DoRead(void*, u32)
{
    return 0;
}

u32 DataPipe::DoPeek(void*, u32)
{
    return 0;
}

// Callers treat a count below the requested one as a failed write and set error.
u32 DataPipe::DoWrite(const void*, u32)
{
    return 0;
}

// Returns the position actually reached, which callers compare with the one they asked for.
i32 DataPipe::DoSeek(i32)
{
    return 0;
}

u32 DataPipe::ReadRaw(u8* const buffer, const u32 count)
{
    if (IsSeekable() && sourcePosition != position) {
        sourcePosition = DoSeek(position);
        if (sourcePosition != position) {
            return 0;
        }
    }
    // The clamp keeps position from advancing beyond the requested count, whatever the hook
    // reports.
    const u32 got = std::min(DoRead(buffer, count), count);
    position += static_cast<i32>(got);
    sourcePosition = position;
    // Counted for sequential pipes alone; for seekable ones Control reports position instead.
    if (!IsSeekable()) {
        processed += static_cast<i32>(got);
    }
    return got;
}

// Returns whether new bytes arrived. A seekable pipe throws the old contents away and refills from
// position, whereas a sequential one must keep its unread tail because the source cannot deliver
// it again.
bool DataPipe::FillReadBuffer()
{
    if (IsSeekable()) {
        if (sourcePosition != position) {
            sourcePosition = DoSeek(position);
            if (sourcePosition != position) {
                return false;
            }
        }
        readStart = position;
        readPos = 0;
        readHeld = std::min(DoRead(readBuffer.Data(), readBuffer.Capacity()), readBuffer.Capacity());
        // The source moves ahead while position waits for the caller: filling 64 bytes at 100
        // leaves them at 164 and 100.
        sourcePosition += static_cast<i32>(readHeld);
        return readHeld > 0;
    }
    // With 64 bytes held and 60 of them consumed, the last 4 move to the front and a buffer of 64
    // has room for 60 more.
    const u32 unread = readHeld - readPos;
    std::memmove(readBuffer.Data(), readBuffer.Data() + readPos, unread);
    readPos = 0;
    readHeld = unread;
    readStart = position;
    const u32 room = readBuffer.Capacity() - readHeld;
    const u32 got = std::min(DoRead(readBuffer.Data() + readHeld, room), room);
    readHeld += got;
    return got > 0;
}

// Serves what is buffered, then either refills or bypasses the buffer. With a capacity of 256, 10
// bytes held and 600 wanted, 10 are copied and the other 590 are read straight into the caller's
// memory.
u32 DataPipe::ReadBuffered(u8* const buffer, const u32 count)
{
    u32 done = 0;
    while (done < count) {
        if (readPos < readHeld) {
            const u32 piece = std::min(readHeld - readPos, count - done);
            std::memcpy(buffer + done, readBuffer.Data() + readPos, piece);
            readPos += piece;
            done += piece;
            position += static_cast<i32>(piece);
            if (!IsSeekable()) {
                processed += static_cast<i32>(piece);
            }
            continue;
        }
        if (count - done >= readBuffer.Capacity()) {
            // The direct read moves position past the buffered range, so stale contents must not
            // remain for Seek to match against.
            DropReadBuffer();
            const u32 got = ReadRaw(buffer + done, count - done);
            done += got;
            break;
        }
        if (!FillReadBuffer()) {
            break;
        }
    }
    return done;
}

// A seekable pipe loses nothing by this, since position counts consumed bytes only and the rest
// can be fetched again.
void DataPipe::DropReadBuffer()
{
    readHeld = readPos = 0;
    readStart = position;
}

// The fill bytes are not part of the count Read returns: 3 of 8 bytes read gives 3, with the other
// 5 filled. atEnd stays set until it is taken through Control or the pipe is reset.
void DataPipe::FinishShortRead(u8* const buffer, const u32 got, const u32 count)
{
    if (got >= count) {
        return;
    }
    atEnd = 1;
    if (fillByte != -1 && buffer != nullptr) {
        std::memset(buffer + got, fillByte & 0xFF, count - got);
    }
}

u32 DataPipe::Read(void* const buffer, const u32 count)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->Read(buffer, count);
    }
    if ((flags & kPipeReadable) == 0 || count == 0) {
        return 0;
    }
    // A null buffer skips. The bytes are still read, so position, tee and atEnd change just as in
    // a normal read.
    if (buffer == nullptr) {
        u8 scratch[kSkipPiece];
        u32 done = 0;
        while (done < count) {
            const u32 piece = std::min(kSkipPiece, count - done);
            const u32 got = Read(scratch, piece);
            done += got;
            if (got < piece) {
                break;
            }
        }
        return done;
    }
    // Whole bytes start on a byte boundary: after ReadBits(3) the other 5 bits of that byte are
    // given up.
    readBitPos = 0;
    u8* const bytes = static_cast<u8*>(buffer);
    const u32 got = readBuffer.Capacity() > 0 ? ReadBuffered(bytes, count) : ReadRaw(bytes, count);
    // Copied before the fill, so the tee receives real stream bytes only.
    if (tee != nullptr && got > 0) {
        tee->Write(bytes, got);
    }
    FinishShortRead(bytes, got, count);
    return got;
}

// Cannot show more than the read buffer's capacity, because peeked bytes have to stay available.
// Without a buffer it relies on the derived DoPeek.
u32 DataPipe::PeekSequential(u8* const buffer, const u32 count)
{
    if (readBuffer.Capacity() == 0) {
        return std::min(DoPeek(buffer, count), count);
    }
    // A refill helps only if there is room; a full buffer already holds as much as can be peeked.
    if (readHeld - readPos < count && readHeld - readPos < readBuffer.Capacity()) {
        FillReadBuffer();
    }
    const u32 piece = std::min(readHeld - readPos, count);
    std::memcpy(buffer, readBuffer.Data() + readPos, piece);
    return piece;
}

u32 DataPipe::Peek(void* const buffer, const u32 count)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->Peek(buffer, count);
    }
    if ((flags & kPipeReadable) == 0 || count == 0 || buffer == nullptr) {
        return 0;
    }
    u8* const bytes = static_cast<u8*>(buffer);
    u32 got = 0;
    // A seekable pipe really reads and then seeks back. These reads bypass Read, so nothing is
    // written to the tee and a short peek does not set atEnd.
    if (IsSeekable()) {
        const i32 start = position;
        got = readBuffer.Capacity() > 0 ? ReadBuffered(bytes, count) : ReadRaw(bytes, count);
        Seek(start);
    } else {
        got = PeekSequential(bytes, count);
    }
    if (got < count && fillByte != -1) {
        std::memset(bytes + got, fillByte & 0xFF, count - got);
    }
    return got;
}

// Seekable pipes write directly, without the write buffer. If the pipe cannot grow, the write is
// cut at length: 20 bytes at position 90 of 100 store 10 and set error.
u32 DataPipe::WriteRaw(const u8* const buffer, const u32 count)
{
    if (IsSeekable()) {
        u32 allowed = count;
        if ((flags & kPipeGrowable) == 0) {
            const i32 room = std::max(0, length - position);
            allowed = std::min(count, static_cast<u32>(room));
        }
        if (allowed < count) {
            error = 1;
        }
        if (allowed == 0) {
            return 0;
        }
        // The read buffer may hold old copies of the bytes about to be overwritten.
        DropReadBuffer();
        if (sourcePosition != position) {
            sourcePosition = DoSeek(position);
            if (sourcePosition != position) {
                error = 1;
                return 0;
            }
        }
        const u32 got = std::min(DoWrite(buffer, allowed), allowed);
        if (got < allowed) {
            error = 1;
        }
        position += static_cast<i32>(got);
        sourcePosition = position;
        length = std::max(length, position);
        return got;
    }
    return WriteSequential(buffer, count);
}

// Position and processed count bytes accepted, which may still be waiting in the write buffer.
u32 DataPipe::WriteSequential(const u8* const buffer, const u32 count)
{
    u32 done = 0;
    if (writeBuffer.Capacity() == 0) {
        done = std::min(DoWrite(buffer, count), count);
    } else {
        while (done < count) {
            // A full buffer is flushed when the next byte needs room, not when it fills up, so the
            // last block stays queued until a flush or close.
            if (writeHeld == writeBuffer.Capacity() && FlushWriteBuffer(0) < 0) {
                break;
            }
            const u32 piece = std::min(writeBuffer.Capacity() - writeHeld, count - done);
            std::memcpy(writeBuffer.Data() + writeHeld, buffer + done, piece);
            writeHeld += piece;
            done += piece;
        }
    }
    if (done < count) {
        error = 1;
    }
    position += static_cast<i32>(done);
    processed += static_cast<i32>(done);
    return done;
}

u32 DataPipe::Write(const void* const buffer, const u32 count)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->Write(buffer, count);
    }
    if ((flags & kPipeWritable) == 0 || count == 0 || buffer == nullptr) {
        return 0;
    }
    // Bits written earlier belong in front of these bytes, so an incomplete byte is padded and
    // sent first.
    FlushBits();
    return WriteRaw(static_cast<const u8*>(buffer), count);
}

// Returns the resulting position; a sequential pipe ignores the target and returns its present
// one.
i32 DataPipe::Seek(const i32 target)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->Seek(target);
    }
    if (!IsSeekable()) {
        return position;
    }
    // The end itself is a valid target. The inner max keeps the bounds in order if length is
    // negative.
    const i32 clamped = std::clamp(target, 0, std::max(0, length));
    readBitPos = 0;
    // The upper bound is inclusive: with 50 bytes held from 100, seeking to 150 puts readPos at
    // 50, and the next read refills. Within the buffer the source is not touched.
    const bool inBuffer = readHeld > 0 && clamped >= readStart &&
                          clamped <= readStart + static_cast<i32>(readHeld);
    if (inBuffer) {
        readPos = static_cast<u32>(clamped - readStart);
        position = clamped;
    } else {
        FlushBits();
        FlushWriteBuffer(0);
        DropReadBuffer();
        // Trusts the hook's answer over the request, so position matches the source even when the
        // seek falls short.
        position = sourcePosition = DoSeek(clamped);
        readStart = position;
    }
    if (tee != nullptr) {
        tee->Seek(position);
    }
    return position;
}

i32 DataPipe::SeekRelative(const i32 delta)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->SeekRelative(delta);
    }
    // The 64-bit sum cannot overflow: 2000000000 + 500000000 is clamped to INT32_MAX, and Seek
    // then limits it to length.
    const i64 target = static_cast<i64>(position) + delta;
    return Seek(static_cast<i32>(std::clamp<i64>(target, 0, INT32_MAX)));
}

// Negative deltas go back from the end: with length 1000, -100 leads to 900, and positive ones
// stop at 1000.
i32 DataPipe::SeekFromEnd(const i32 delta)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->SeekFromEnd(delta);
    }
    const i64 target = static_cast<i64>(length) + delta;
    return Seek(static_cast<i32>(std::clamp<i64>(target, 0, INT32_MAX)));
}

u32 DataPipe::GetFlags()
{
    return Innermost()->flags;
}

// A result of 0 may be a real zero byte or the end of the data; atEnd tells them apart. The fill
// byte is not returned here, because Read reports 0 bytes.
u32 DataPipe::ReadByte()
{
    u8 value = 0;
    return Read(&value, 1) == 1 ? value : 0;
}

u32 DataPipe::PeekByte()
{
    u8 value = 0;
    return Peek(&value, 1) == 1 ? value : 0;
}

// Least significant byte first: 78 56 34 12 (hex) gives 0x12345678. After a partial read the
// missing bytes are the fill byte, or zero if none is set.
u32 DataPipe::ReadU32()
{
    u8 bytes[4] = {};
    if (Read(bytes, 4) == 0) {
        return 0;
    }
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
           (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24);
}

// From the byte 0xA6 (10100110), ReadBits(3) gives 5 in normal order and 6 when reversed, where
// the lowest bit comes first and lands in bit 0. Counts above 32 read 32 bits.
u32 DataPipe::ReadBits(const u32 count)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        return pipe->ReadBits(count);
    }
    const u32 bits = std::min(count, 32u);
    u32 value = 0;
    for (u32 i = 0; i < bits; ++i) {
        if (readBitPos == 0) {
            u8 byte = 0;
            const u32 got = readBuffer.Capacity() > 0 ? ReadBuffered(&byte, 1) : ReadRaw(&byte, 1);
            // Past the end the bits keep coming, taken from the fill byte or zero, so callers have
            // to check atEnd.
            if (got == 0) {
                atEnd = 1;
                byte = fillByte != -1 ? static_cast<u8>(fillByte) : 0;
            } else if (tee != nullptr) {
                tee->Write(&byte, 1);
            }
            currentByte = byte;
        }
        if (readBitsReversed) {
            value |= ((currentByte >> readBitPos) & 1u) << i;
        } else {
            value = (value << 1) | ((currentByte >> (7 - readBitPos)) & 1u);
        }
        // Wrapping from 7 to 0 makes the next bit fetch a new byte.
        readBitPos = (readBitPos + 1) & 7;
    }
    return value;
}

// ReadBits takes at most 32 bits, so 70 are skipped as 32, 32 and 6.
void DataPipe::SkipBits(u32 count)
{
    while (count > 0) {
        const u32 piece = std::min(count, 32u);
        ReadBits(piece);
        count -= piece;
    }
}

void DataPipe::AlignToByte()
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        pipe->AlignToByte();
        return;
    }
    // The current byte was counted in position when it was fetched, so dropping its remaining bits
    // needs no seek.
    readBitPos = 0;
}

// Bits gather across calls until 8 are complete: 5 in 3 bits followed by 6 in 5 bits gives
// 10100110, the byte 0xA6. Reversed order fills each byte from its lowest bit up.
void DataPipe::WriteBits(const u32 value, const u32 count)
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        pipe->WriteBits(value, count);
        return;
    }
    if ((flags & kPipeWritable) == 0) {
        return;
    }
    const u32 bits = std::min(count, 32u);
    for (u32 i = 0; i < bits; ++i) {
        if (writeBitsReversed) {
            pendingBits |= ((value >> i) & 1u) << pendingBitCount;
        } else {
            pendingBits = (pendingBits << 1) | ((value >> (bits - 1 - i)) & 1u);
        }
        if (++pendingBitCount == 8) {
            const u8 byte = static_cast<u8>(pendingBits);
            pendingBits = pendingBitCount = 0;
            // Goes past Write, whose FlushBits call is for bits that have not filled a byte.
            WriteRaw(&byte, 1);
        }
    }
}

// Pads the incomplete byte with zeros or ones. Three pending bits 101 become 0xA0 or 0xBF in
// normal order, and 0x05 or 0xFD when reversed.
void DataPipe::WritePendingBits()
{
    if (pendingBitCount == 0) {
        return;
    }
    u32 byte = 0;
    if (writeBitsReversed) {
        byte = pendingBits | (unwrittenOnes ? (0xFFu << pendingBitCount) : 0u);
    } else {
        byte = (pendingBits << (8 - pendingBitCount)) | (unwrittenOnes ? (0xFFu >> pendingBitCount) : 0u);
    }
    pendingBits = pendingBitCount = 0;
    const u8 out = static_cast<u8>(byte);
    WriteRaw(&out, 1);
}

void DataPipe::FlushBits()
{
    DataPipe* const pipe = Innermost();
    if (pipe != this) {
        pipe->FlushBits();
        return;
    }
    WritePendingBits();
}

// Mode 0 keeps a sequential pipe's unread bytes and moves them to the front; modes 1 and 2 discard
// them. Mode 2 also returns 1 if nothing was unread. A seekable pipe drops the buffer in each
// mode, as it can read again.
i32 DataPipe::FlushReadBuffer(const i32 mode)
{
    const bool wasEmpty = readPos >= readHeld;
    if (IsSeekable()) {
        DropReadBuffer();
    } else if (mode == 0) {
        const u32 unread = readHeld - readPos;
        std::memmove(readBuffer.Data(), readBuffer.Data() + readPos, unread);
        readHeld = unread;
        readPos = 0;
    } else {
        readHeld = readPos = 0;
    }
    return mode == 2 ? (wasEmpty ? 1 : 0) : 0;
}

// Mode 0 delivers the queue, while the other modes discard it, mode 2 returning 1 if it was
// already empty.
i32 DataPipe::FlushWriteBuffer(const i32 mode)
{
    const bool wasEmpty = writeHeld == 0;
    if (mode == 0 && writeHeld > 0) {
        const u32 got = std::min(DoWrite(writeBuffer.Data(), writeHeld), writeHeld);
        // What the sink refused stays queued for a later flush: if it takes 60 of 100 bytes, 40
        // move to the front and the result is -1.
        const u32 left = writeHeld - got;
        std::memmove(writeBuffer.Data(), writeBuffer.Data() + got, left);
        writeHeld = left;
        if (left > 0) {
            error = 1;
            return -1;
        }
        return 0;
    }
    writeHeld = 0;
    return mode == 2 ? (wasEmpty ? 1 : 0) : 0;
}

// A pipe that cannot be read counts as being at its end. On a sequential pipe, buffered bytes mean
// there is more, whatever the source says.
i32 DataPipe::ReadEnd()
{
    if ((flags & kPipeReadable) == 0) {
        return 1;
    }
    if (IsSeekable()) {
        return position == length ? 1 : 0;
    }
    if (readPos < readHeld) {
        return 0;
    }
    // Control is virtual, so a derived pipe can answer for its own source.
    return Control(kPipeIsSourceEnd, nullptr, 0);
}

i32 DataPipe::WriteEnd()
{
    if ((flags & kPipeWritable) == 0) {
        return 1;
    }
    if (!IsSeekable()) {
        return Control(kPipeIsSinkEnd, nullptr, 0);
    }
    if (position != length) {
        return 0;
    }
    // A growable pipe has no write end, since writing at length extends it.
    return (flags & kPipeGrowable) != 0 ? 0 : 1;
}

i32 DataPipe::Control(const i32 code, void* const pointer, const i32 value)
{
    if (inner != nullptr) {
        return inner->Control(code, pointer, value);
    }
    const bool seekable = IsSeekable();
    switch (code) {
    case kPipeGetPosition:
        return position;
    case kPipeGetProcessed:
        return seekable ? position : processed;
    case kPipeIsReadEnd:
        return ReadEnd();
    case kPipeIsWriteEnd:
        return WriteEnd();
    case kPipeGetLength:
        return length;
    case kPipeGetAtEnd:
        return static_cast<i32>(atEnd);
    // The Take codes clear the flag as they return it, so a later failure can be told from an old
    // one.
    case kPipeTakeAtEnd: {
        const u32 old = atEnd;
        atEnd = 0;
        return static_cast<i32>(old);
    }
    case kPipeGetError:
        return static_cast<i32>(error);
    case kPipeTakeError: {
        const u32 old = error;
        error = 0;
        return static_cast<i32>(old);
    }
    case kPipeGetRemaining:
    case kPipeGetRemainingToo:
        return length - position;
    case kPipeSetReadBuffer: {
        const u32 size = static_cast<u32>(std::max(0, value));
        // A sequential pipe refuses a size that would lose data: with 40 bytes unread, 32 gives -1
        // and the buffer stays as it was.
        if (!seekable && readHeld - readPos > size) {
            return -1;
        }
        const u32 unread = seekable ? 0 : readHeld - readPos;
        // The new buffer is filled before the swap, so a failed allocation leaves the old one in
        // use.
        PipeBuffer resized;
        if (!resized.Resize(size)) {
            return -1;
        }
        std::memcpy(resized.Data(), readBuffer.Data() + readPos, unread);
        std::swap(readBuffer, resized);
        readPos = 0;
        readHeld = unread;
        readStart = position;
        return 0;
    }
    case kPipeGetReadBufferCapacity:
        return static_cast<i32>(readBuffer.Capacity());
    case kPipeGetReadBufferHeld:
        return static_cast<i32>(readHeld - readPos);
    case kPipeSetBuffer:
        if (seekable) {
            return Control(kPipeSetReadBuffer, pointer, value);
        }
        // Resize discards the contents, so queued bytes have to reach the sink first; if they do
        // not, the old buffer stays.
        if (FlushWriteBuffer(0) < 0 || !writeBuffer.Resize(static_cast<u32>(std::max(0, value)))) {
            return -1;
        }
        writeHeld = 0;
        return 0;
    case kPipeGetBufferCapacity:
        return static_cast<i32>(seekable ? readBuffer.Capacity() : writeBuffer.Capacity());
    case kPipeGetReadBufferPosition:
        return static_cast<i32>(readPos);
    case kPipeSetFillByte: {
        const i32 old = fillByte;
        fillByte = value < 0 ? -1 : (value & 0xFF);
        return old;
    }
    case kPipeGetFillByte:
        return fillByte;
    case kPipeSetReadBitOrder: {
        const bool old = readBitsReversed;
        readBitsReversed = value != 0;
        return old ? 1 : 0;
    }
    case kPipeGetReadBitOrder:
        return readBitsReversed ? 1 : 0;
    case kPipeSetBitOrder: {
        // One code serves both directions: it sets the read order on seekable pipes and the write
        // order on sequential ones.
        bool& order = seekable ? readBitsReversed : writeBitsReversed;
        const bool old = order;
        order = value != 0;
        return old ? 1 : 0;
    }
    case kPipeGetBitOrder:
        return (seekable ? readBitsReversed : writeBitsReversed) ? 1 : 0;
    case kPipeSetBitPattern: {
        const bool old = unwrittenOnes;
        unwrittenOnes = value != 0;
        return old ? 1 : 0;
    }
    case kPipeGetBitPattern:
        return unwrittenOnes ? 1 : 0;
    case kPipeFlushReadKeep:
    case kPipeFlushReadDiscard:
    case kPipeFlushReadReport:
        // The three codes are consecutive, so the difference is the mode 0, 1 or 2. The write
        // codes below work alike.
        return FlushReadBuffer(code - kPipeFlushReadKeep);
    case kPipeFlushWriteKeep:
    case kPipeFlushWriteDiscard:
    case kPipeFlushWriteReport:
        return FlushWriteBuffer(code - kPipeFlushWriteKeep);
    case kPipeCloseRead:
        readBitPos = 0;
        FlushReadBuffer(seekable ? 0 : 1);
        if (!seekable) {
            flags &= ~kPipeReadable;
        }
        return 0;
    case kPipeCloseWrite: {
        // Pending bits must join the queue before it is flushed, and both need the pipe still
        // writable in the sink's eyes, so the flag goes last.
        WritePendingBits();
        const i32 result = FlushWriteBuffer(0);
        flags &= ~kPipeWritable;
        return result;
    }
    case kPipeFlushWrite:
        WritePendingBits();
        return FlushWriteBuffer(0);
    case kPipeIsSourceEnd:
        return position == length ? 1 : 0;
    case kPipeIsSinkEnd:
        return 0;
    case kPipeSetTee:
        // The tee is not owned: it is never closed or deleted here, and must outlive its use or be
        // unset with a null pointer.
        tee = static_cast<DataPipe*>(pointer);
        return 0;
    // Unknown codes return 0, which looks the same as success.
    default:
        return 0;
    }
}
