#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The records of a "KFL10" package as they are stored. PackageWriter fills them consistently;
// Serialize writes them as they stand, so a test may alter any field first.
struct PackageImage {
    struct DirRecord {
        u32 nameOffset;
        u32 sibling;
        u32 child;
        u32 firstFile;
    };
    struct FileRecord {
        u32 nameOffset;
        u8 unused;
        u32 next;
        u32 dataOffset;
        u32 dataSize;
    };

    u32 dirTableOffset = 0;
    u32 fileTableOffset = 0;
    u32 nameTableOffset = 0;
    u32 dirCount = 0;
    u32 fileCount = 0;
    u32 nameTableSize = 0;
    std::vector<DirRecord> dirs;
    std::vector<FileRecord> files;
    std::string names;
    std::vector<u8> data;

    // Header, directory table, file table, name table, then the files' bytes.
    std::vector<u8> Serialize() const;
};

inline constexpr u32 kPackageNoEntry = 0xFFFFFFFFu;

// Collects files under a root folder name and lays them out as a package: names in lower case,
// every folder's entries sorted by name, folders depth first from the root.
class PackageWriter {
public:
    explicit PackageWriter(std::string_view rootName);
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;
    ~PackageWriter();

    // path is below the root, components separated by backslashes. False for an empty
    // component, a path already added (in any case), or a package that would pass 4 GB.
    bool AddFile(std::string_view path, std::vector<u8> bytes);
    PackageImage Build() const;

private:
    struct Folder;

    std::unique_ptr<Folder> root;
    u64 totalBytes = 0;
};
