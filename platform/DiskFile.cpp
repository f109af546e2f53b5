#include "platform/DiskFile.h"

#include "compat/win32/Win32Files.h"

DiskFile::~DiskFile()
{
    Close();
}

bool DiskFile::Open(const char* path, const i32 mode)
{
    Close();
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
    WriteFile(handle, buffer, count, &done, nullptr);
    return done;
}

u32 DiskFile::Tell() const
{
    return IsOpen() ? SetFilePointer(handle, 0, nullptr, FILE_CURRENT) : 0;
}

u32 DiskFile::GetSize() const
{
    return IsOpen() ? GetFileSize(handle, nullptr) : 0;
}

u32 DiskFile::Seek(const i32 offset, const i32 origin)
{
    if (!IsOpen()) {
        return 0;
    }
    return SetFilePointer(handle, offset, nullptr, static_cast<DWORD>(origin));
}

bool DiskFile::Flush()
{
    return IsOpen() && FlushFileBuffers(handle) != FALSE;
}
