/*
 * Presents a file of the global file system as a read-only stream. Open obtains the file from
 * g_fileSystem and Close returns it there; in between, reads and moves are forwarded, and without
 * a file they do nothing or return 0.
 */
#include "platform/FileHandle.h"

#include "platform/FileSystem.h"
#include "platform/Text.h"

FileHandle::~FileHandle()
{
    Close();
}

bool FileHandle::Open(const char* path, i32 /*mode*/)
{
    // The old file is given up before the new path is tried, so a failed Open leaves the handle
    // closed with an empty name.
    Close();
    if (g_fileSystem == nullptr || path == nullptr) {
        return false;
    }
    file = g_fileSystem->Open(path);
    if (file == nullptr) {
        return false;
    }
    CopyBounded(openedPath, path);
    return true;
}

void FileHandle::Close()
{
    if (file == nullptr) {
        return;
    }
    if (g_fileSystem != nullptr) {
        g_fileSystem->Close(file);
    } else {
        // The file system may be gone before this handle; the file is then deleted here, as it
        // would otherwise leak.
        delete file;
    }
    file = nullptr;
    openedPath[0] = '\0';
}

u32 FileHandle::Read(void* buffer, const u32 count)
{
    return file != nullptr ? file->Read(buffer, count) : 0;
}

u32 FileHandle::Write(const void* /*buffer*/, u32 /*count*/)
{
    // A count of 0 tells the caller that nothing was written.
    return 0;
}

u32 FileHandle::Tell() const
{
    return file != nullptr ? file->Tell() : 0;
}

u32 FileHandle::GetSize() const
{
    return file != nullptr ? file->GetSize() : 0;
}

u64 FileHandle::GetFullSize() const
{
    return file != nullptr ? file->GetFullSize() : 0;
}

u32 FileHandle::Seek(const i32 offset, const i32 origin)
{
    return file != nullptr ? file->Seek(offset, origin) : 0;
}

void FileHandle::Rewind()
{
    if (file != nullptr) {
        file->Rewind();
    }
}

void FileHandle::SeekEnd()
{
    if (file != nullptr) {
        file->SeekEnd();
    }
}
