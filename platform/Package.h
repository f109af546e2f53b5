#pragma once

#include "platform/DiskFile.h"
#include "platform/FileSystem.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string_view>

class DataBuffer;
struct PackageFile;

// A directory of a loaded package; links are null where the file says none.
struct PackageDir {
    const char* name = nullptr;
    const PackageDir* sibling = nullptr;
    const PackageDir* child = nullptr;
    const PackageFile* firstFile = nullptr;
};

struct PackageFile {
    const char* name = nullptr;
    const PackageFile* next = nullptr;
    u32 dataOffset = 0;
    u32 dataSize = 0;
};

// A file inside a package, read through its own handle on the package file.
class VfsPackedFile : public IVfsFile {
public:
    VfsPackedFile(u32 dataOffset, u32 dataSize);

    // Opens the package file and moves to the entry's first byte.
    bool Open(const char* packagePath);
    // At most the bytes left in the entry.
    u32 Read(void* buffer, u32 count) override;
    u32 Tell() const override;
    u32 GetSize() const override;
    // The target is clamped to 0..size.
    u32 Seek(i32 offset, i32 origin) override;

private:
    u32 dataOffset;
    u32 dataSize;
    DiskFile file;
};

// The index of one "KFL10" package file, held in memory; the file is reopened for each read.
class Package {
public:
    Package() = default;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    ~Package();

    // False when the file is missing, not a package, or its tables, names, links or data do
    // not fit it; links must form a tree (no loop, no entry reached twice).
    bool Load(const char* packagePath);
    // The entry at a look-up path (see NormalizeLookupPath) that starts with the root's name.
    const PackageFile* Find(const char* lookupPath) const;
    std::unique_ptr<VfsPackedFile> OpenFile(const char* lookupPath) const;

    // Every file with its path ("root\dir\name"), directory by directory, files first.
    void ForEachFile(const std::function<void(std::string_view path, const PackageFile& file)>& visit) const;

    const char* Path() const { return path; }
    const Package* Next() const { return next.get(); }
    // Puts this package in front of the ones mounted before it.
    void Chain(std::unique_ptr<Package> previous) { next = std::move(previous); }

private:
    bool ReadIndex(const char* packagePath);
    void Reset();
    bool LinkDirs(const DataBuffer& records, u8* dirLinks, u8* fileLinks);
    bool LinkFiles(const DataBuffer& records, u32 packageSize, u8* fileLinks);
    const PackageDir* FindChild(const PackageDir& parent, std::string_view name) const;

    std::unique_ptr<PackageDir[]> dirs;
    std::unique_ptr<PackageFile[]> files;
    std::unique_ptr<char[]> names;
    u32 dirCount = 0;
    u32 fileCount = 0;
    u32 namesSize = 0;
    char path[kPathFieldSize] = {};
    std::unique_ptr<Package> next;
};
