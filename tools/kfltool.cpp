// tool-libs: platform
// kfltool: writes, lists and reads "KFL10" packages.
//   kfltool pack FOLDER OUT.kfl   package of the folder, its root named after the folder
//   kfltool list PACKAGE          one line per file: SIZE PATH
//   kfltool cat PACKAGE PATH      the file's bytes on standard output

#include "compat/win32/Win32Path.h"
#include "platform/DiskFile.h"
#include "platform/FileSystem.h"
#include "platform/Package.h"
#include "platform/PackageWriter.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Cat moves a file in pieces of this size, so its memory use doesn't grow with the file: 150000
// bytes leave as 65536, 65536 and 18928.
constexpr u32 kCopyChunk = 65536;

// Returns 1 so that a command can end with "return Fail(...)" and pass the exit status up through
// Dispatch to main.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "kfltool: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kfltool pack FOLDER OUT.kfl\n"
                 "       kfltool list PACKAGE\n"
                 "       kfltool cat PACKAGE PATH\n");
    return 1;
}

// False means the file did not open or a read error occurred. An empty file is a success with no
// bytes.
bool ReadWholeFile(const fs::path& path, std::vector<u8>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Works on the text of the absolute path, so "data/" and "." get a name too. "/x/data/" has an
// empty last component, and its parent path "/x/data" gives "data".
std::string RootNameOf(const fs::path& folder)
{
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error).lexically_normal();
    if (absolute.filename().empty()) {
        absolute = absolute.parent_path();
    }
    return absolute.filename().string();
}

// The package path below the root: components in CP1250, joined by backslashes.
bool PackagePathOf(const fs::path& relative, std::string& out, std::string& error)
{
    // An empty result also marks the first component, which gets no separator: "sub/a.txt" becomes
    // "sub" and then "sub\a.txt".
    out.clear();
    for (const fs::path& component : relative) {
        std::string name;
        if (!Utf8ToCp1250(component.string(), name)) {
            error = "name has no Windows-1250 form: " + relative.string();
            return false;
        }
        // The backslash separates components inside a package, so a name that holds one would read
        // back as a folder and a file.
        if (name.find('\\') != std::string::npos) {
            error = "name holds a backslash: " + relative.string();
            return false;
        }
        out += out.empty() ? name : "\\" + name;
    }
    return true;
}

// Hands each regular file below the folder to the writer and stops at the first problem. Folders
// add no entry themselves, so an empty one leaves no trace in the package.
bool CollectFiles(const fs::path& folder, PackageWriter& writer, std::string& error)
{
    std::error_code code;
    // The error code covers only the opening of the folder. A failure while the loop below
    // advances throws, and main turns that into a message.
    fs::recursive_directory_iterator entries(folder, code);
    if (code) {
        error = "cannot read the folder " + folder.string() + ": " + code.message();
        return false;
    }
    for (const fs::directory_entry& entry : entries) {
        // Asked before is_directory, which follows links and so can't tell a linked folder from a
        // real one. The iterator does not descend into linked folders, so without the error below
        // their files would be left out silently.
        const bool isLink = entry.is_symlink(code);
        if (entry.is_directory(code)) {
            if (isLink) {
                error = "link to a folder is not packed: " + entry.path().string();
                return false;
            }
            continue;
        }
        // This test follows links as well: a link to a file is packed with the target's bytes,
        // while a broken link ends up here as an error.
        if (!entry.is_regular_file(code)) {
            error = "not a regular file: " + entry.path().string();
            return false;
        }
        std::string packagePath;
        if (!PackagePathOf(entry.path().lexically_relative(folder), packagePath, error)) {
            return false;
        }
        std::vector<u8> bytes;
        if (!ReadWholeFile(entry.path(), bytes)) {
            error = "cannot read " + entry.path().string();
            return false;
        }
        // The size is tested first, because AddFile takes the bytes by move and the vector can't
        // be relied on afterwards.
        if (bytes.size() > 0xFFFFFFFFu || !writer.AddFile(packagePath, std::move(bytes))) {
            error = "file clashes with another one of the same name in another case, or the package "
                    "passes 4 GB: " + entry.path().string();
            return false;
        }
    }
    return true;
}

// The length passed to Write is cut to 32 bits but the result is compared with the full size, so
// an image of 4 GB or more counts as a failed write. The file object is gone before Verify opens
// the same path.
bool WriteBytes(const std::string& path, const std::vector<u8>& bytes)
{
    DiskFile file;
    return file.Open(path.c_str(), kModeWriteCreate) &&
           file.Write(bytes.data(), static_cast<u32>(bytes.size())) == bytes.size();
}

bool ReadEntry(const Package& package, const char* lookupPath, std::vector<u8>& bytes)
{
    std::unique_ptr<VfsPackedFile> file = package.OpenFile(lookupPath);
    if (file == nullptr) {
        return false;
    }
    bytes.resize(file->GetSize());
    // An empty entry succeeds without a read. For the others a short read is a failure.
    return bytes.empty() || file->Read(bytes.data(), static_cast<u32>(bytes.size())) == bytes.size();
}

// Reads every entry back through the engine's package code and compares it with what was written.
bool Verify(const std::string& path, const std::vector<u8>& written, const u32 fileCount, std::string& error)
{
    Package package;
    if (!package.Load(path.c_str())) {
        error = "the written package does not load";
        return false;
    }
    u32 checked = 0;
    bool same = true;
    package.ForEachFile([&](const std::string_view filePath, const PackageFile& entry) {
        std::vector<u8> bytes;
        const std::string lookup(filePath);
        // Looking the path up must lead back to this very entry, not just to one with equal bytes.
        // The data offset counts from the start of the serialized image, so it indexes the written
        // bytes directly. After the first mismatch the remaining entries are only counted.
        same = same && package.Find(lookup.c_str()) == &entry && ReadEntry(package, lookup.c_str(), bytes) &&
               std::equal(bytes.begin(), bytes.end(), written.begin() + entry.dataOffset);
        ++checked;
    });
    // The count catches entries that the walk never visited, which the comparison alone could not
    // notice.
    if (!same || checked != fileCount) {
        error = "the written package does not read back";
        return false;
    }
    return true;
}

// The argument is converted to CP1250 for opening, while the messages show it as it was typed.
bool LoadPackage(const char* argument, Package& package, std::string& error)
{
    std::string path;
    if (!Utf8ToCp1250(argument, path)) {
        error = std::string("path has no Windows-1250 form: ") + argument;
        return false;
    }
    if (!package.Load(path.c_str())) {
        error = std::string("cannot open or not a valid KFL10 package: ") + argument;
        return false;
    }
    return true;
}

int Pack(const char* folderArgument, const char* outArgument)
{
    const fs::path folder(folderArgument);
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        return Fail(std::string("not a folder: ") + folderArgument);
    }
    std::string rootName;
    std::string outPath;
    if (!Utf8ToCp1250(RootNameOf(folder), rootName) || !Utf8ToCp1250(outArgument, outPath)) {
        return Fail("folder or output path has no Windows-1250 form");
    }
    PackageWriter writer(rootName);
    std::string error;
    // The whole folder is read before the output is opened, so a bad name or unreadable file
    // leaves an existing package as it was.
    if (!CollectFiles(folder, writer, error)) {
        return Fail(error);
    }
    const PackageImage image = writer.Build();
    const std::vector<u8> bytes = image.Serialize();
    if (!WriteBytes(outPath, bytes)) {
        return Fail(std::string("cannot write ") + outArgument);
    }
    if (!Verify(outPath, bytes, image.fileCount, error)) {
        return Fail(error);
    }
    return 0;
}

int List(const char* packageArgument)
{
    Package package;
    std::string error;
    if (!LoadPackage(packageArgument, package, error)) {
        return Fail(error);
    }
    package.ForEachFile([](const std::string_view path, const PackageFile& entry) {
        std::printf("%u %s\n", entry.dataSize, Cp1250ToUtf8(path).c_str());
    });
    // Standard output is buffered, so a failed write may show up only at this flush.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the listing");
}

int Cat(const char* packageArgument, const char* pathArgument)
{
    Package package;
    std::string error;
    if (!LoadPackage(packageArgument, package, error)) {
        return Fail(error);
    }
    std::string path;
    char lookup[kPathFieldSize];
    // The path goes through two steps, code page and then lookup form, and OpenFile gets only the
    // normalized text in the fixed-size buffer.
    if (!Utf8ToCp1250(pathArgument, path) || !NormalizeLookupPath(path.c_str(), lookup)) {
        return Fail(std::string("not a package path: ") + pathArgument);
    }
    std::unique_ptr<VfsPackedFile> file = package.OpenFile(lookup);
    if (file == nullptr) {
        return Fail(std::string("no such file in the package: ") + pathArgument);
    }
    std::vector<u8> chunk(kCopyChunk);
    u32 left = file->GetSize();
    // An empty file skips the loop and succeeds with no output.
    while (left > 0) {
        const u32 moved = file->Read(chunk.data(), kCopyChunk);
        // Zero bytes while some are still due would otherwise repeat forever.
        if (moved == 0) {
            return Fail("the package ends inside the file");
        }
        if (std::fwrite(chunk.data(), 1, moved, stdout) != moved) {
            return Fail("cannot write the file's bytes");
        }
        // The minimum keeps the unsigned counter from wrapping below zero.
        left -= std::min(left, moved);
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the file's bytes");
}

// A command with the wrong number of arguments falls through to the usage text, just like an
// unknown one.
int Dispatch(const int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "pack" && argc == 4) {
        return Pack(argv[2], argv[3]);
    }
    if (command == "list" && argc == 3) {
        return List(argv[2]);
    }
    if (command == "cat" && argc == 4) {
        return Cat(argv[2], argv[3]);
    }
    return Usage();
}

}  // namespace

int main(const int argc, char** argv)
{
    // The filesystem calls and the containers can throw. Catching here turns that into the usual
    // message and exit status 1.
    try {
        return Dispatch(argc, argv);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
