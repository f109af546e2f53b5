/*
 * Builds a package from files held in memory. AddFile sorts each path into a tree of folders,
 * Build numbers that tree into directory, file and name tables with one block of data, and
 * Serialize turns the resulting image into bytes. Build leaves the tree unchanged, so more files
 * may be added afterwards and another image built.
 */
#include "platform/PackageWriter.h"

#include <algorithm>
#include <map>

namespace {

constexpr u32 kHeaderSize = 29;
constexpr u32 kDirRecordSize = 16;
constexpr u32 kFileRecordSize = 17;
// Room kept below 4 GB for the tables.
constexpr u64 kLargestContent = 0xF0000000u;

std::string AsciiLower(const std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Low byte first, whatever the machine's byte order: hex 12345678 is stored as 78 56 34 12.
void PutU32(std::vector<u8>& out, const u32 value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<u8>(value >> shift));
    }
}

// A leading, doubled or trailing backslash yields an empty component, as does an empty path;
// AddFile refuses those.
std::vector<std::string> SplitComponents(const std::string_view path)
{
    std::vector<std::string> components;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = path.find('\\', at);
        components.push_back(AsciiLower(path.substr(at, end == std::string_view::npos ? end : end - at)));
        if (end == std::string_view::npos) {
            return components;
        }
        at = end + 1;
    }
}

}  // namespace

// The maps keep names sorted, which gives Build its order. Folders and files are kept apart, so
// one of each may share a name.
struct PackageWriter::Folder {
    std::string name;
    std::map<std::string, std::unique_ptr<Folder>> folders;
    std::map<std::string, std::vector<u8>> files;
};

PackageWriter::PackageWriter(const std::string_view rootName) : root(std::make_unique<Folder>())
{
    root->name = AsciiLower(rootName);
}

// Defined here because unique_ptr needs the complete Folder to delete it.
PackageWriter::~PackageWriter() = default;

bool PackageWriter::AddFile(const std::string_view path, std::vector<u8> bytes)
{
    const std::vector<std::string> components = SplitComponents(path);
    const bool hasEmpty = std::any_of(components.begin(), components.end(),
                                      [](const std::string& component) { return component.empty(); });
    // An upper estimate for one file: the path length plus one covers each component with its
    // terminator, and a directory record is counted per component even for folders that exist
    // already. For a\b.txt that is 8 + 32 + 17 = 57 bytes on top of the content.
    const u64 added = bytes.size() + path.size() + 1 + kDirRecordSize * components.size() + kFileRecordSize;
    if (hasEmpty || totalBytes + added > kLargestContent) {
        return false;
    }
    Folder* folder = root.get();
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        std::unique_ptr<Folder>& child = folder->folders[components[i]];
        if (child == nullptr) {
            child = std::make_unique<Folder>();
            child->name = components[i];
        }
        folder = child.get();
    }
    if (!folder->files.emplace(components.back(), std::move(bytes)).second) {
        return false;
    }
    // Counted only once the file is in, so a refused path does not use up room.
    totalBytes += added;
    return true;
}

PackageImage PackageWriter::Build() const
{
    PackageImage image;
    struct Placed {
        const Folder* folder;
        u32 index;
    };
    // Directory indices depth first; each folder's children take consecutive sibling links.
    std::vector<Placed> order{{root.get(), 0}};
    image.dirs.push_back({0, kPackageNoEntry, kPackageNoEntry, kPackageNoEntry});
    std::vector<Placed> pending{order.front()};
    // Children are numbered while their parent is handled, and their own children later. With a
    // and b in the root and c in a, the indices are a 1, b 2, c 3.
    while (!pending.empty()) {
        const Placed current = pending.back();
        pending.pop_back();
        u32 previous = kPackageNoEntry;
        std::vector<Placed> children;
        for (const auto& [name, child] : current.folder->folders) {
            const auto index = static_cast<u32>(image.dirs.size());
            image.dirs.push_back({0, kPackageNoEntry, kPackageNoEntry, kPackageNoEntry});
            if (previous == kPackageNoEntry) {
                image.dirs[current.index].child = index;
            } else {
                image.dirs[previous].sibling = index;
            }
            previous = index;
            children.push_back({child.get(), index});
            order.push_back({child.get(), index});
        }
        // Reversed so that the first child is popped next.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });

    for (const Placed& placed : order) {
        image.dirs[placed.index].nameOffset = static_cast<u32>(image.names.size());
        image.names += placed.folder->name;
        image.names += '\0';
        u32 previous = kPackageNoEntry;
        for (const auto& [name, bytes] : placed.folder->files) {
            const auto index = static_cast<u32>(image.files.size());
            // The name offset is taken before the name is appended, and the data offset counts
            // from the start of the data block for now.
            image.files.push_back({static_cast<u32>(image.names.size()), 0, kPackageNoEntry,
                                   static_cast<u32>(image.data.size()), static_cast<u32>(bytes.size())});
            image.names += name;
            image.names += '\0';
            image.data.insert(image.data.end(), bytes.begin(), bytes.end());
            if (previous == kPackageNoEntry) {
                image.dirs[placed.index].firstFile = index;
            } else {
                image.files[previous].next = index;
            }
            previous = index;
        }
    }

    image.dirCount = static_cast<u32>(image.dirs.size());
    image.fileCount = static_cast<u32>(image.files.size());
    image.nameTableSize = static_cast<u32>(image.names.size());
    image.dirTableOffset = kHeaderSize;
    image.fileTableOffset = image.dirTableOffset + image.dirCount * kDirRecordSize;
    image.nameTableOffset = image.fileTableOffset + image.fileCount * kFileRecordSize;
    // Known only when all tables have their final size. A root r holding one file a gives 29 + 16
    // + 17 + 4 = 66, and each data offset is moved by that.
    const u32 dataStart = image.nameTableOffset + image.nameTableSize;
    for (PackageImage::FileRecord& file : image.files) {
        file.dataOffset += dataStart;
    }
    return image;
}

// Fields are written one by one, since copying FileRecord whole would bring in padding and break
// the 17-byte layout. The order must match the offsets Build computed, as they are not recomputed
// here.
std::vector<u8> PackageImage::Serialize() const
{
    std::vector<u8> out{'K', 'F', 'L', '1', '0'};
    for (const u32 field : {dirTableOffset, fileTableOffset, nameTableOffset, dirCount, fileCount, nameTableSize}) {
        PutU32(out, field);
    }
    for (const DirRecord& dir : dirs) {
        for (const u32 field : {dir.nameOffset, dir.sibling, dir.child, dir.firstFile}) {
            PutU32(out, field);
        }
    }
    for (const FileRecord& file : files) {
        PutU32(out, file.nameOffset);
        out.push_back(file.unused);
        for (const u32 field : {file.next, file.dataOffset, file.dataSize}) {
            PutU32(out, field);
        }
    }
    out.insert(out.end(), names.begin(), names.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
