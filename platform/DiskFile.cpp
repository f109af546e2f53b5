/*
 * Wraps one Win32 file handle as a stream, where INVALID_HANDLE_VALUE itself marks the closed
 * state. Open picks access and creation by mode, Read and Write continue at the handle's position,
 * and Close or the destructor gives the handle back. On a closed file the calls return 0 or false
 * without reaching the system.
 */
#include "platform/DiskFile.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Files.h"

#include <algorithm>

namespace {

constexpr u32 kLargestPosition = 0xFFFFFFFFu;

}  // namespace

DiskFile::~DiskFile()
{
    Close();
}

bool DiskFile::Open(const char* path, const i32 mode)
{
    Close();
    // Both write modes share nothing, so the file cannot be opened again while held. An unknown
    // mode leaves the handle closed, and Open returns false.
    switch (mode) {
    case kModeRead:
        handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
    case kModeWriteKeep:
        handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
    case kModeWriteCreate:
        handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        break;
    default:
        break;
    }
    return IsOpen();
}

void DiskFile::Close()
{
    if (IsOpen()) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
}

u32 DiskFile::Read(void* buffer, const u32 count)
{
    DWORD done = 0;
    if (!IsOpen() || !ReadFile(handle, buffer, count, &done, nullptr)) {
        return 0;
    }
    return done;
}

u32 DiskFile::Write(const void* buffer, const u32 count)
{
    DWORD done = 0;
    if (!IsOpen()) {
        return 0;
    }
    // The result is not tested: a failure shows as a count below the one asked for.
    WriteFile(handle, buffer, count, &done, nullptr);
    return done;
}

u32 DiskFile::Tell() const
{
    if (!IsOpen()) {
        return 0;
    }
    LONG high = 0;
    const DWORD low = SetFilePointer(handle, 0, &high, FILE_CURRENT);
    return high != 0 ? kLargestPosition : low;
}

u32 DiskFile::GetSize() const
{
    return static_cast<u32>(std::min<u64>(GetFullSize(), kLargestPosition));
}

u64 DiskFile::GetFullSize() const
{
    if (!IsOpen()) {
        return 0;
    }
    DWORD high = 0;
    // 0xFFFFFFFF is also a valid low half, as for a file of 0x1FFFFFFFF bytes; only a last error
    // cleared beforehand tells that from a failure.
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
        return 0;
    }
    return (static_cast<u64>(high) << 32) | low;
}

u32 DiskFile::Seek(const i32 offset, const i32 origin)
{
    if (!IsOpen()) {
        return 0;
    }
    // The offset sign-extended; a position past 0xFFFFFFFF reads as 0xFFFFFFFF, as a failed move.
    LONG high = offset < 0 ? -1 : 0;
    // For offset -4 the halves are -1 and 0xFFFFFFFC; a high half of 0 would move forward by
    // 4294967292 instead.
    const DWORD low = SetFilePointer(handle, offset, &high, static_cast<DWORD>(origin));
    return high != 0 ? kLargestPosition : low;
}

bool DiskFile::Flush()
{
    return IsOpen() && FlushFileBuffers(handle) != FALSE;
}
