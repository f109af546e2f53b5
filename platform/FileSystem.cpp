/*
 * Finds data files by name, first in the mounted packages and then as loose files below the base
 * folder, and hands both out as IVfsFile. Open searches the packages with a normalized name but
 * gives the disk the name as the caller wrote it. The constructor fixes the base folder, and
 * without one neither Mount nor the disk search succeeds. CreateFileSystem gets that folder from
 * ResolvePath, which places a plain name beside the program.
 */
#include "platform/FileSystem.h"

#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32Path.h"
#include "platform/DiskFile.h"
#include "platform/Package.h"

#include <cstdio>
#include <cstring>
#include <string>

IFileSystem* g_fileSystem = nullptr;

namespace {

// A loose file of the data folder.
class VfsDiskFile : public IVfsFile {
public:
    bool Open(const char* path) { return file.Open(path, kModeRead); }
    u32 Read(void* buffer, const u32 count) override { return file.Read(buffer, count); }
    u32 Tell() const override { return file.Tell(); }
    u32 GetSize() const override { return file.GetSize(); }
    u64 GetFullSize() const override { return file.GetFullSize(); }
    u32 Seek(const i32 offset, const i32 origin) override { return file.Seek(offset, origin); }

private:
    DiskFile file;
};

char AsciiLower(const char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Copies text when it fits the field; false (and an empty field) when it does not.
bool CopyPath(const char* text, char (&out)[kPathFieldSize])
{
    out[0] = '\0';
    if (text == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(text);
    // A text as long as the field is refused too, since its terminator would not fit.
    if (length >= kPathFieldSize) {
        return false;
    }
    std::memcpy(out, text, length + 1);
    return true;
}

template <typename... Arguments>
bool FormatPath(char (&out)[kPathFieldSize], const char* format, const Arguments... arguments)
{
    const int length = std::snprintf(out, kPathFieldSize, format, arguments...);
    // snprintf returns the length the whole text needs, so a value at or above the field size
    // means it was cut. The field is emptied so that a shortened path can't name some other file.
    if (length < 0 || length >= kPathFieldSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void CollapseDoubledBackslashes(std::string& path)
{
    std::size_t at = path.find("\\\\");
    while (at != std::string::npos) {
        path.erase(at, 1);
        // The search resumes at the same place, so three backslashes in a row also shrink to one.
        at = path.find("\\\\", at);
    }
}

// "\.." takes the component before it along; any other "\." is removed.
void RemoveDotComponents(std::string& path)
{
    std::size_t at = path.find("\\.");
    while (at != std::string::npos) {
        if (at + 2 < path.size() && path[at + 2] == '.') {
            const std::size_t previous = at == 0 ? std::string::npos : path.rfind('\\', at - 1);
            const std::size_t start = previous == std::string::npos ? 0 : previous;
            // In "a\b\..\c" the match is at 3 and the previous backslash at 1, so 5 characters go
            // and "a\c" remains.
            path.erase(start, at + 3 - start);
        } else {
            path.erase(at, 2);
        }
        // Starts over because the text after a cut may now lie before the old position.
        at = path.find("\\.");
    }
}

}  // namespace

void IVfsFile::Rewind()
{
    // Goes through the virtual Seek, so a file class that implements Seek gets this and SeekEnd
    // with it.
    Seek(0, kSeekFromStart);
}

void IVfsFile::SeekEnd()
{
    Seek(0, kSeekFromEnd);
}

void IFileSystem::Close(IVfsFile* /*file*/)
{
}

bool IFileSystem::Mount(const char* /*packagePath*/)
{
    return false;
}

// An empty base folder, or one too long for the field, leaves basePath empty: nothing then
// opens from disk.
FileSystem::FileSystem(const char* baseFolder)
{
    const char* folder = baseFolder == nullptr ? "" : baseFolder;
    const std::size_t length = std::strlen(folder);
    if (length == 0) {
        return;
    }
    // The base folder must end with a backslash, because OpenFromDisk puts the name directly
    // behind it.
    if (folder[length - 1] == '\\') {
        FormatPath(basePath, "%s", folder);
    } else {
        FormatPath(basePath, "%s\\", folder);
    }
    if (basePath[0] != '\0') {
        AddDataFolder(basePath);
    }
}

FileSystem::~FileSystem()
{
    // The same test as in the constructor, so only a folder that was added is removed.
    if (basePath[0] != '\0') {
        RemoveDataFolder(basePath);
    }
}

IVfsFile* FileSystem::Open(const char* path)
{
    char lookup[kPathFieldSize];
    if (!NormalizeLookupPath(path, lookup)) {
        return nullptr;
    }
    // The list starts with the newest mount, so its copy of a file hides those in older packages
    // and on disk.
    for (const Package* package = packages.get(); package != nullptr; package = package->Next()) {
        std::unique_ptr<VfsPackedFile> file = package->OpenFile(lookup);
        if (file != nullptr) {
            // Ownership passes to the caller, who returns the file through Close, where it is
            // deleted.
            return file.release();
        }
    }
    return OpenFromDisk(path);
}

IVfsFile* FileSystem::OpenFromDisk(const char* path) const
{
    char diskPath[kPathFieldSize];
    // The name is checked before it is joined, so one that leaves the base folder is never tried
    // on disk.
    if (basePath[0] == '\0' || !PathStaysInside(path) || !FormatPath(diskPath, "%s%s", basePath, path)) {
        return nullptr;
    }
    auto file = std::make_unique<VfsDiskFile>();
    if (!file->Open(diskPath)) {
        return nullptr;
    }
    return file.release();
}

void FileSystem::Close(IVfsFile* file)
{
    delete file;
}

void FileSystem::GetBasePath(char (&out)[kPathFieldSize]) const
{
    std::memcpy(out, basePath, kPathFieldSize);
}

bool FileSystem::Mount(const char* packagePath)
{
    if (packagePath == nullptr || packagePath[0] == '\0' || basePath[0] == '\0') {
        return false;
    }
    char fullPath[kPathFieldSize];
    // Index 1 can be read because the name is known not to be empty; at worst it is the
    // terminator.
    if (packagePath[1] == ':') {
        if (!CopyPath(packagePath, fullPath)) {
            return false;
        }
    } else if (!PathStaysInside(packagePath) || !FormatPath(fullPath, "%s\\%s", basePath, packagePath)) {
        return false;
    }
    auto package = std::make_unique<Package>();
    // Loading comes before the list is touched, so a package that fails to load leaves the earlier
    // mounts as they were.
    if (!package->Load(fullPath)) {
        return false;
    }
    package->Chain(std::move(packages));
    // The old list now hangs behind the new package: mounting A and then B gives B, A.
    packages = std::move(package);
    return true;
}

bool NormalizeLookupPath(const char* path, char (&out)[kPathFieldSize])
{
    if (!CopyPath(path, out)) {
        return false;
    }
    std::string lookup(out);
    for (char& c : lookup) {
        c = AsciiLower(c);
    }
    if (lookup.starts_with(".\\")) {
        lookup.erase(0, 2);
    }
    CollapseDoubledBackslashes(lookup);
    RemoveDotComponents(lookup);
    // Lowering keeps the length and the other steps only shorten the text, so the result and its
    // terminator fit the field that held the input.
    std::memcpy(out, lookup.c_str(), lookup.size() + 1);
    return true;
}

char* ResolvePath(const char* name, char (&out)[kPathFieldSize])
{
    const char* text = name == nullptr ? "" : name;
    if (std::strstr(text, ":\\") != nullptr) {
        // The result can be ignored: a name that is too long leaves out empty, as a failed
        // FormatPath does below.
        CopyPath(text, out);
        return out;
    }
    char program[kPathFieldSize];
    if (GetModuleFileNameA(nullptr, program, kPathFieldSize) == 0) {
        program[0] = '\0';
    }
    // Cuts the program's file name off: "C:\Game\game.exe" with the name "Data" gives
    // "C:\Game\Data".
    char* lastBackslash = std::strrchr(program, '\\');
    if (lastBackslash != nullptr) {
        *lastBackslash = '\0';
    }
    FormatPath(out, "%s\\%s", program, text);
    return out;
}

FileSystem* CreateFileSystem(const char* name)
{
    char baseFolder[kPathFieldSize];
    // The constructor formats the folder into its own field, so this local buffer may end with the
    // call.
    return new FileSystem(ResolvePath(name, baseFolder));
}
