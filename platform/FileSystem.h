#pragma once

#include "platform/Types.h"

#include <memory>

class Package;

// A file opened through the file system: read-only, positions relative to the file.
class IVfsFile {
public:
    virtual ~IVfsFile() = default;
    virtual u32 Read(void* buffer, u32 count) = 0;
    virtual u32 Tell() const = 0;
    virtual u32 GetSize() const = 0;
    // The whole size, past 4 GiB too (see Stream::GetFullSize).
    virtual u64 GetFullSize() const { return GetSize(); }
    // Origin 0 from the start, 1 from the position, 2 from the end; returns the new position.
    virtual u32 Seek(i32 offset, i32 origin) = 0;
    virtual void Rewind();
    virtual void SeekEnd();
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // A file of the data folder, null when missing; give it back with Close.
    virtual IVfsFile* Open(const char* path) = 0;
    virtual void Close(IVfsFile* file);
    // The data folder, ending with a backslash.
    virtual void GetBasePath(char (&out)[kPathFieldSize]) const = 0;
    virtual bool Mount(const char* packagePath);
};

// The data folder with its mounted packages: the newest mount is asked first, then the disk.
class FileSystem : public IFileSystem {
public:
    explicit FileSystem(const char* baseFolder);
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    ~FileSystem() override;

    IVfsFile* Open(const char* path) override;
    void Close(IVfsFile* file) override;
    void GetBasePath(char (&out)[kPathFieldSize]) const override;
    // A name with a drive ("x:...") is used as it stands, else it lies in the data folder.
    bool Mount(const char* packagePath) override;

private:
    IVfsFile* OpenFromDisk(const char* path) const;

    char basePath[kPathFieldSize] = {};
    std::unique_ptr<Package> packages;
};

// The look-up form of a path: lower case, ".\" prefix dropped, doubled backslashes collapsed,
// "\.." and "\." removed. False when the path is longer than 259 characters.
bool NormalizeLookupPath(const char* path, char (&out)[kPathFieldSize]);

// A name with ":\" as it stands, else the program's folder, a backslash and the name; empty when
// the result would pass 259 characters.
char* ResolvePath(const char* name, char (&out)[kPathFieldSize]);

// A new FileSystem over ResolvePath(name); the application calls it with "Data".
FileSystem* CreateFileSystem(const char* name);

extern IFileSystem* g_fileSystem;
