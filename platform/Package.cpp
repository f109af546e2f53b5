/*
 * Loads the index of a package file into memory, finds entries by path and opens them as bounded
 * windows on the package file. Load reads the header and three tables, checks that their ranges
 * fit the file, then turns record indices into pointers between the directory and file arrays.
 * Find walks those pointers from directory 0, OpenFile gives a found entry its own file handle,
 * and ForEachFile visits the whole tree. A failed Load leaves the index empty, so look-ups give
 * null and the walk visits nothing.
 */
#include "platform/Package.h"

#include "platform/DataBuffer.h"
#include "platform/StreamSeek.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr char kMagic[] = "KFL10";
constexpr u32 kMagicSize = 5;
constexpr u32 kHeaderSize = 29;
constexpr u32 kDirRecordSize = 16;
constexpr u32 kFileRecordSize = 17;
constexpr u32 kNoEntry = 0xFFFFFFFFu;

struct Header {
    u32 dirTableOffset;
    u32 fileTableOffset;
    u32 nameTableOffset;
    u32 dirCount;
    u32 fileCount;
    u32 nameTableSize;
};

// Little-endian: the bytes 10 27 00 00 (hex) give 10000. Each byte is widened to unsigned before
// its shift, so a high top byte never reaches a sign bit.
u32 ReadU32(const u8* bytes)
{
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16) |
           (static_cast<u32>(bytes[3]) << 24);
}

// The offset is checked first, so the subtraction cannot wrap, and in 64 bits the product of two
// 32-bit values cannot overflow. In a package of 100 bytes, one 16-byte record at 90 fails, as 16
// exceeds the 10 bytes left.
bool Fits(const u64 offset, const u64 count, const u64 recordSize, const u64 packageSize)
{
    return offset <= packageSize && count * recordSize <= packageSize - offset;
}

bool ReadTable(DiskFile& file, const u32 offset, const u32 size, DataBuffer& table)
{
    return SeekTo(file, offset) && table.Read(file, size);
}

bool ReadHeader(DiskFile& file, Header& header)
{
    u8 bytes[kHeaderSize];
    if (file.Read(bytes, kHeaderSize) != kHeaderSize || std::memcmp(bytes, kMagic, kMagicSize) != 0) {
        return false;
    }
    header.dirTableOffset = ReadU32(bytes + 5);
    header.fileTableOffset = ReadU32(bytes + 9);
    header.nameTableOffset = ReadU32(bytes + 13);
    header.dirCount = ReadU32(bytes + 17);
    header.fileCount = ReadU32(bytes + 21);
    header.nameTableSize = ReadU32(bytes + 25);
    return true;
}

// At least one directory is required because record 0 is the root, and a non-empty name table
// because each entry needs a name offset inside it.
bool HeaderFits(const Header& header, const u32 packageSize)
{
    return header.dirCount > 0 && header.nameTableSize > 0 &&
           Fits(header.dirTableOffset, header.dirCount, kDirRecordSize, packageSize) &&
           Fits(header.fileTableOffset, header.fileCount, kFileRecordSize, packageSize) &&
           Fits(header.nameTableOffset, header.nameTableSize, 1, packageSize);
}

bool IsIndex(const u32 index, const u32 count)
{
    return index == kNoEntry || index < count;
}

// The pointer may be to an entry that is not filled yet; linking never resizes the array, so it
// stays valid.
template <typename Entry>
const Entry* EntryAt(const std::unique_ptr<Entry[]>& table, const u32 index)
{
    return index == kNoEntry ? nullptr : &table[index];
}

bool CopyPath(const char* text, char (&out)[kPathFieldSize])
{
    out[0] = '\0';
    if (text == nullptr || std::strlen(text) >= kPathFieldSize) {
        return false;
    }
    std::strcpy(out, text);
    return true;
}

// Marks the one link into an entry; false when the entry had one already.
bool TakeLink(u8* links, const u32 index)
{
    if (index == kNoEntry) {
        return true;
    }
    if (links[index] != 0) {
        return false;
    }
    links[index] = 1;
    return true;
}

}  // namespace

VfsPackedFile::VfsPackedFile(const u32 dataOffset, const u32 dataSize) : dataOffset(dataOffset), dataSize(dataSize)
{
}

bool VfsPackedFile::Open(const char* packagePath)
{
    return file.Open(packagePath, kModeRead) && SeekTo(file, dataOffset);
}

u32 VfsPackedFile::Read(void* buffer, const u32 count)
{
    // Tell is at most dataSize, so this cannot wrap; at the end of the entry it is 0.
    const u32 left = dataSize - Tell();
    return file.Read(buffer, std::min(count, left));
}

// No position is kept here: it is worked out from the handle's own and held within the entry's
// bounds.
u32 VfsPackedFile::Tell() const
{
    const u32 position = file.Tell();
    if (position < dataOffset) {
        return 0;
    }
    return std::min(position - dataOffset, dataSize);
}

u32 VfsPackedFile::GetSize() const
{
    return dataSize;
}

u32 VfsPackedFile::Seek(const i32 offset, const i32 origin)
{
    // Signed and 64-bit, so a target before the start can be clamped instead of wrapping: with 100
    // bytes, -10 from the end gives 90 and -200 gives 0. An unknown origin keeps the position.
    i64 target = Tell();
    if (origin == kSeekFromStart) {
        target = offset;
    } else if (origin == kSeekFromCurrent) {
        target += offset;
    } else if (origin == kSeekFromEnd) {
        target = static_cast<i64>(dataSize) + offset;
    }
    const auto clamped = static_cast<u32>(std::clamp<i64>(target, 0, dataSize));
    SeekTo(file, dataOffset + clamped);
    return clamped;
}

Package::~Package()
{
    // Each step takes the next package out before the current one is deleted, so a long chain is
    // freed in a loop rather than by nested destructors.
    std::unique_ptr<Package> rest = std::move(next);
    while (rest != nullptr) {
        rest = std::move(rest->next);
    }
}

bool Package::Load(const char* packagePath)
{
    if (!ReadIndex(packagePath)) {
        Reset();
        return false;
    }
    return true;
}

void Package::Reset()
{
    dirs.reset();
    files.reset();
    names.reset();
    dirCount = 0;
    fileCount = 0;
    namesSize = 0;
}

// Every entry may have one link into it and the root none: the part reachable from the root is
// then a tree, so no chain loops.
bool Package::ReadIndex(const char* packagePath)
{
    Reset();
    if (!CopyPath(packagePath, path)) {
        return false;
    }
    DiskFile file;
    Header header{};
    if (!file.Open(path, kModeRead) || !ReadHeader(file, header)) {
        return false;
    }
    // Past 4 GiB this is 0xFFFFFFFF: the positions are 32-bit, so what lies beyond cannot be read.
    const u32 packageSize = file.GetSize();
    DataBuffer dirRecords;
    DataBuffer fileRecords;
    DataBuffer nameTable;
    // HeaderFits must come first: it shows that the 32-bit products below do not exceed the
    // package size and so cannot wrap.
    if (!HeaderFits(header, packageSize) ||
        !ReadTable(file, header.dirTableOffset, header.dirCount * kDirRecordSize, dirRecords) ||
        !ReadTable(file, header.fileTableOffset, header.fileCount * kFileRecordSize, fileRecords) ||
        !ReadTable(file, header.nameTableOffset, header.nameTableSize, nameTable)) {
        return false;
    }
    dirCount = header.dirCount;
    fileCount = header.fileCount;
    namesSize = header.nameTableSize;
    // One zero past the table ends the last name even when the file leaves it open.
    names.reset(new (std::nothrow) char[static_cast<std::size_t>(namesSize) + 1]);
    dirs.reset(new (std::nothrow) PackageDir[dirCount]);
    files.reset(new (std::nothrow) PackageFile[fileCount]);
    std::unique_ptr<u8[]> dirLinks(new (std::nothrow) u8[dirCount]());
    std::unique_ptr<u8[]> fileLinks(new (std::nothrow) u8[fileCount]());
    if (names == nullptr || dirs == nullptr || files == nullptr || dirLinks == nullptr || fileLinks == nullptr) {
        return false;
    }
    std::memcpy(names.get(), nameTable.Data(), namesSize);
    names[namesSize] = '\0';
    // Counting the root as linked makes TakeLink refuse any record that points back to it.
    dirLinks[0] = 1;
    return LinkDirs(dirRecords, dirLinks.get(), fileLinks.get()) &&
           LinkFiles(fileRecords, packageSize, fileLinks.get());
}

// Each file has one mark shared with LinkFiles, so a file that starts a directory's list cannot
// also follow another file.
bool Package::LinkDirs(const DataBuffer& records, u8* dirLinks, u8* fileLinks)
{
    for (u32 i = 0; i < dirCount; ++i) {
        const u8* record = records.Data() + static_cast<std::size_t>(i) * kDirRecordSize;
        const u32 nameOffset = ReadU32(record);
        const u32 sibling = ReadU32(record + 4);
        const u32 child = ReadU32(record + 8);
        const u32 firstFile = ReadU32(record + 12);
        // The bounds checks must precede TakeLink, which indexes the mark arrays unchecked. A
        // record whose sibling and child are both 3 fails at the second mark.
        if (nameOffset >= namesSize || !IsIndex(sibling, dirCount) || !IsIndex(child, dirCount) ||
            !IsIndex(firstFile, fileCount) || !TakeLink(dirLinks, sibling) || !TakeLink(dirLinks, child) ||
            !TakeLink(fileLinks, firstFile)) {
            return false;
        }
        dirs[i] = PackageDir{names.get() + nameOffset, EntryAt(dirs, sibling), EntryAt(dirs, child),
                             EntryAt(files, firstFile)};
    }
    return true;
}

bool Package::LinkFiles(const DataBuffer& records, const u32 packageSize, u8* fileLinks)
{
    for (u32 i = 0; i < fileCount; ++i) {
        const u8* record = records.Data() + static_cast<std::size_t>(i) * kFileRecordSize;
        const u32 nameOffset = ReadU32(record);
        // The byte at offset 4 is skipped, so the fields after it are unaligned and the record is
        // 17 bytes long.
        const u32 next = ReadU32(record + 5);
        const u32 dataOffset = ReadU32(record + 9);
        const u32 dataSize = ReadU32(record + 13);
        if (nameOffset >= namesSize || !IsIndex(next, fileCount) || !TakeLink(fileLinks, next) ||
            !Fits(dataOffset, dataSize, 1, packageSize)) {
            return false;
        }
        files[i] = PackageFile{names.get() + nameOffset, EntryAt(files, next), dataOffset, dataSize};
    }
    return true;
}

const PackageDir* Package::FindChild(const PackageDir& parent, const std::string_view name) const
{
    for (const PackageDir* child = parent.child; child != nullptr; child = child->sibling) {
        if (name == child->name) {
            return child;
        }
    }
    return nullptr;
}

// Names are compared byte for byte, case included. With a root named data, data\a\\b.txt matches
// the root, steps into a, skips the doubled backslash and looks for b.txt among that directory's
// files.
const PackageFile* Package::Find(const char* lookupPath) const
{
    if (dirs == nullptr || lookupPath == nullptr) {
        return nullptr;
    }
    std::string_view rest(lookupPath);
    // When there is nothing but backslashes the search gives npos, and min turns that into
    // removing the whole text.
    rest.remove_prefix(std::min(rest.find_first_not_of('\\'), rest.size()));
    const PackageDir* dir = &dirs[0];
    std::size_t backslash = rest.find('\\');
    // Without a backslash the path can only name a file directly in the root, which is accepted
    // just when the root's name is empty.
    if (backslash != std::string_view::npos) {
        if (rest.substr(0, backslash) != dir->name) {
            return nullptr;
        }
        rest.remove_prefix(backslash + 1);
    } else if (dir->name[0] != '\0') {
        return nullptr;
    }
    for (;;) {
        rest.remove_prefix(std::min(rest.find_first_not_of('\\'), rest.size()));
        backslash = rest.find('\\');
        if (backslash == std::string_view::npos) {
            break;
        }
        dir = FindChild(*dir, rest.substr(0, backslash));
        if (dir == nullptr) {
            return nullptr;
        }
        rest.remove_prefix(backslash + 1);
    }
    for (const PackageFile* file = dir->firstFile; file != nullptr; file = file->next) {
        if (rest == file->name) {
            return file;
        }
    }
    return nullptr;
}

std::unique_ptr<VfsPackedFile> Package::OpenFile(const char* lookupPath) const
{
    const PackageFile* entry = Find(lookupPath);
    if (entry == nullptr) {
        return nullptr;
    }
    auto file = std::make_unique<VfsPackedFile>(entry->dataOffset, entry->dataSize);
    if (!file->Open(path)) {
        return nullptr;
    }
    return file;
}

void Package::ForEachFile(const std::function<void(std::string_view path, const PackageFile& file)>& visit) const
{
    if (dirs == nullptr) {
        return;
    }
    struct Pending {
        const PackageDir* dir;
        std::string path;
    };
    std::vector<Pending> pending{{&dirs[0], dirs[0].name}};
    while (!pending.empty()) {
        // Taken out before the pop, because the pushes below may move the vector's storage.
        const Pending current = std::move(pending.back());
        pending.pop_back();
        const std::string prefix = current.path.empty() ? std::string() : current.path + "\\";
        for (const PackageFile* file = current.dir->firstFile; file != nullptr; file = file->next) {
            visit(prefix + file->name, *file);
        }
        const std::size_t firstChild = pending.size();
        for (const PackageDir* child = current.dir->child; child != nullptr; child = child->sibling) {
            pending.push_back({child, current.path + "\\" + child->name});
        }
        // The last element is popped first, so children a, b, c are stored as c, b, a to be
        // visited in list order, each with its whole subtree before the next.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
}
