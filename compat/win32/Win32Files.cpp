/*
 * Serves Win32 file calls with POSIX ones. CreateFileA translates the path, checks what lies there
 * before and after the open, and hands out a FileObject as the handle; the read, write, seek, size
 * and flush calls get its descriptor back through AsFile, and CloseHandle deletes it. Errno values
 * pass through Failed, which leaves the reason for GetLastError on the calling thread. The list of
 * data folders has a mutex; the test hooks, the confined folders and the open watcher have none,
 * so set them while no other thread makes file calls.
 */
#include "compat/win32/Win32Files.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Stderr.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the descriptor: it is closed when the object is deleted, so nothing else may close it once
// the object exists. The disk path is kept for the test hooks, which are told which file a call is
// about.
class FileObject final : public KernelObject {
public:
    FileObject(const int descriptor, std::string diskPath) : descriptor(descriptor), diskPath(std::move(diskPath)) {}
    ~FileObject() override { ::close(descriptor); }

    int Descriptor() const { return descriptor; }
    const std::string& DiskPath() const { return diskPath; }

private:
    int descriptor;
    std::string diskPath;
};

// Null for a null or invalid handle and for a kernel object that is not a file, so callers need
// one check. The handle must still be open, because the dynamic_cast reads the object behind it.
FileObject* AsFile(const HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return dynamic_cast<FileObject*>(static_cast<KernelObject*>(handle));
}

// Without blocking, so that a FIFO cannot hold the open; no terminal becomes the controlling one.
int OpenFlags(const DWORD access, const DWORD creation)
{
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (reads && writes) {
        flags |= O_RDWR;
    } else if (writes) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    // OPEN_ALWAYS creates a missing file but keeps the contents of an existing one; CREATE_ALWAYS
    // empties it. OPEN_EXISTING adds no flag, so a missing file fails with ENOENT.
    if (creation == OPEN_ALWAYS) {
        flags |= O_CREAT;
    } else if (creation == CREATE_ALWAYS) {
        flags |= O_CREAT | O_TRUNC;
    }
    return flags;
}

// OpenFlags adds nothing for a value it does not know, which would then act like OPEN_EXISTING;
// CreateFileA therefore asks here first.
bool IsKnownCreation(const DWORD creation)
{
    return creation == OPEN_EXISTING || creation == OPEN_ALWAYS || creation == CREATE_ALWAYS;
}

FileCallHook& TestHook()
{
    static FileCallHook hook;
    return hook;
}

FileReadHook& ReadHook()
{
    static FileReadHook hook;
    return hook;
}

// Records the reason of a failed call; false.
bool Failed(const int error)
{
    SetLastError(Win32ErrorFromErrno(error));
    return false;
}

// The errno value the test hook fails the call with; 0 when the call goes on.
int InjectedFailure(const FileCall call, const std::string& diskPath)
{
    const FileCallHook& hook = TestHook();
    return hook ? hook(call, diskPath) : 0;
}

bool SyncDescriptor(const int descriptor, const FileCall call, const std::string& diskPath)
{
    // An injected failure takes the place of the flush and is recorded just as a real one would
    // be.
    if (const int injected = InjectedFailure(call, diskPath)) {
        return Failed(injected);
    }
    int result = 0;
    // A signal can interrupt fsync before it is done; only then is it repeated. Other errors end
    // the loop and are reported.
    do {
        result = ::fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0 || Failed(errno);
}

// The folder holding the path's last component, flushed so that a rename into it is on the disk.
bool SyncFolderOf(const std::string& diskPath)
{
    const std::string::size_type slash = diskPath.rfind('/');
    // "save.tmp" gives ".", "/save.tmp" gives "/", and "/home/save.tmp" gives "/home". Without the
    // middle case a file in the root would yield an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : diskPath.substr(0, slash));
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return Failed(errno);
    }
    const bool synced = SyncDescriptor(descriptor, FileCall::kFolderFlush, folder);
    ::close(descriptor);
    return synced;
}

std::vector<std::filesystem::path>& ConfinedFolders()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

// Returns a reference to the pointer so that WatchFileOpensForTesting can replace it. Null means
// that opens are not recorded.
std::vector<std::string>*& WatchedOpens()
{
    static std::vector<std::string>* opened = nullptr;
    return opened;
}

// Compares whole path components, so "/data/maps2" is not below "/data/maps" although the text
// begins alike. The folder itself counts as below. Both paths should come in the same normal form,
// since nothing is resolved here.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    static_cast<void>(unused);
    return end == folder.end();
}

// Absolute, lexically normal and without a closing separator.
std::filesystem::path NormalPath(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path normal = std::filesystem::absolute(path, error).lexically_normal();
    // A closing separator leaves an empty last component, which IsBelow would compare too:
    // "/data/maps/" would then not hold "/data/maps/a". Taking the parent path turns it into
    // "/data/maps".
    if (!normal.has_filename()) {
        normal = normal.parent_path();
    }
    return normal;
}

struct DataFolders {
    std::mutex lock;
    // Kept as the callers gave them and translated to disk paths at each check.
    std::vector<std::string> windowsForms;
};

DataFolders& TheDataFolders()
{
    static DataFolders folders;
    return folders;
}

// The path of the file the descriptor reads, links resolved; empty when it cannot be told.
std::filesystem::path RealPathOf(const int descriptor)
{
    // Asks the system about the open descriptor instead of resolving the path again, so the answer
    // is about the very file that will be read, even if the path has since been pointed elsewhere.
    std::error_code error;
    std::filesystem::path real = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    if (error) {
        return {};
    }
    return real;
}

// Whether the file opened from diskPath may be read: anywhere outside the data folders, and below
// one only where its real path lies below the folder's real path. A refusal is said.
bool StaysInsideItsDataFolder(const std::string& diskPath, const int descriptor)
{
    // Copied under the lock, so that the translation and the disk lookups below run without
    // holding it.
    std::vector<std::string> folders;
    {
        DataFolders& data = TheDataFolders();
        const std::lock_guard<std::mutex> guard(data.lock);
        folders = data.windowsForms;
    }
    const std::filesystem::path path = NormalPath(diskPath);
    for (const std::string& windowsFolder : folders) {
        std::string diskFolder;
        if (!ToDiskPath(windowsFolder.c_str(), diskFolder)) {
            continue;
        }
        const std::filesystem::path folder = NormalPath(diskFolder);
        // This first comparison is by the written path, with links unresolved; it only decides
        // whether the folder's rule applies to the file.
        if (!IsBelow(path, folder)) {
            continue;
        }
        std::error_code error;
        const std::filesystem::path realFolder = std::filesystem::canonical(folder, error);
        const std::filesystem::path real = RealPathOf(descriptor);
        // The error must be tested as well: canonical returns an empty path on failure, and
        // IsBelow finds any path below an empty one. A file that passes goes on to the next
        // folder, because data folders may be nested and each one that holds the path has its say.
        if (!error && !real.empty() && IsBelow(real, realFolder)) {
            continue;
        }
        SayOnStderr("caldrevin: \"%s\" leads out of the data folder, to \"%s\"; refused\n", path.c_str(),
                    real.c_str());
        return false;
    }
    return true;
}

// FIFOs, devices and sockets are said as refused; folders are refused without a word (callers
// probe with them).
bool IsRegular(const struct stat& info, const std::string& diskPath)
{
    if (S_ISREG(info.st_mode)) {
        return true;
    }
    if (!S_ISDIR(info.st_mode)) {
        SayOnStderr("caldrevin: \"%s\" is not a regular file; refused\n", diskPath.c_str());
    }
    return false;
}

// Whether what lies at the path, when anything does, may be opened: looked at before the open, so
// that no device or FIFO is opened at all (the open itself does not block should one take its place).
bool MayOpen(const std::string& diskPath)
{
    struct stat info {};
    // A path that cannot be looked at is let through, since the file may be about to be created
    // and otherwise the open gives the proper errno. Folders pass too: opening one for writing
    // fails with EISDIR, and one opened for reading is turned away by IsRegularFile.
    return ::stat(diskPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || IsRegular(info, diskPath);
}

// Repeats the check on the open descriptor, because something else may have taken the path's place
// since MayOpen looked.
bool IsRegularFile(const int descriptor, const std::string& diskPath)
{
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && IsRegular(info, diskPath);
}

bool Exists(const std::string& diskPath)
{
    struct stat info {};
    // Looks at the link itself, so a link whose target is missing still counts as existing; a
    // rename would replace it.
    return ::lstat(diskPath.c_str(), &info) == 0;
}

}  // namespace

void ConfineFileOpensForTesting(const char* const diskFolder)
{
    ConfinedFolders().push_back(NormalPath(diskFolder));
}

void AddDataFolder(const char* const windowsFolder)
{
    DataFolders& data = TheDataFolders();
    const std::lock_guard<std::mutex> guard(data.lock);
    data.windowsForms.emplace_back(windowsFolder != nullptr ? windowsFolder : "");
}

// Matches the text exactly as it was given to AddDataFolder and removes one entry. A folder added
// twice stays in force until it is removed twice; an unknown one is ignored.
void RemoveDataFolder(const char* const windowsFolder)
{
    DataFolders& data = TheDataFolders();
    const std::lock_guard<std::mutex> guard(data.lock);
    const auto found = std::find(data.windowsForms.begin(), data.windowsForms.end(),
                                 std::string(windowsFolder != nullptr ? windowsFolder : ""));
    if (found != data.windowsForms.end()) {
        data.windowsForms.erase(found);
    }
}

// The vector stays the caller's and must outlive the watching; passing null ends it.
void WatchFileOpensForTesting(std::vector<std::string>* const opened)
{
    WatchedOpens() = opened;
}

void SetFileCallHookForTesting(FileCallHook hook)
{
    TestHook() = std::move(hook);
}

void SetFileReadHookForTesting(FileReadHook hook)
{
    ReadHook() = std::move(hook);
}

void CheckConfinedOpen(const std::string& diskPath)
{
    // Recorded before the confinement check, so the list holds the path even when the check then
    // aborts.
    if (WatchedOpens() != nullptr) {
        WatchedOpens()->push_back(diskPath);
    }
    const std::vector<std::filesystem::path>& folders = ConfinedFolders();
    // With no folder confined, opens are not restricted.
    if (folders.empty()) {
        return;
    }
    const std::filesystem::path path = NormalPath(diskPath);
    for (const std::filesystem::path& folder : folders) {
        if (IsBelow(path, folder)) {
            return;
        }
    }
    SayOnStderr("caldrevin: a file outside the harness's folders is opened: %s\n", path.c_str());
    std::abort();
}

// The order of steps matters: the path is translated and checked before the open, and the
// descriptor is checked after it, before a handle exists. Each failure after the open closes the
// descriptor first. Share mode, security, flags and template are ignored.
HANDLE CreateFileA(const char* path, const DWORD access, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                   const DWORD creation, DWORD /*flags*/, HANDLE /*templateFile*/)
{
    std::string diskPath;
    if (!IsKnownCreation(creation) || !ToDiskPath(path, diskPath)) {
        return INVALID_HANDLE_VALUE;
    }
    CheckConfinedOpen(diskPath);
    if (!MayOpen(diskPath)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The hook is asked only for opens with write access, and before the open, so an injected
    // failure neither creates nor empties the file.
    if (const int injected = (access & GENERIC_WRITE) != 0 ? InjectedFailure(FileCall::kCreate, diskPath) : 0) {
        Failed(injected);
        return INVALID_HANDLE_VALUE;
    }
    int descriptor = -1;
    do {
        descriptor = ::open(diskPath.c_str(), OpenFlags(access, creation), 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        Failed(errno);
        return INVALID_HANDLE_VALUE;
    }
    // Access without GENERIC_WRITE counts as reading, even when it is 0, just as OpenFlags then
    // picks O_RDONLY.
    const bool reads = (access & GENERIC_WRITE) == 0;
    // The last condition takes O_NONBLOCK off again: it was needed only for the open, and later
    // reads and writes are to wait as usual. Whichever condition fails, the caller sees
    // ERROR_ACCESS_DENIED.
    if (!IsRegularFile(descriptor, diskPath) || (reads && !StaysInsideItsDataFolder(diskPath, descriptor)) ||
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto* file = new (std::nothrow) FileObject(descriptor, diskPath);
    if (file == nullptr) {
        ::close(descriptor);
        return INVALID_HANDLE_VALUE;
    }
    // Converted to the base class first, because AsFile and CloseHandle turn the untyped handle
    // back into a KernelObject pointer.
    return static_cast<KernelObject*>(file);
}

BOOL ReadFile(const HANDLE file, void* buffer, const DWORD count, DWORD* done, LPOVERLAPPED /*overlapped*/)
{
    if (done != nullptr) {
        *done = 0;
    }
    const FileObject* object = AsFile(file);
    if (object == nullptr || (buffer == nullptr && count > 0)) {
        return FALSE;
    }
    if (const FileReadHook& hook = ReadHook()) {
        hook(object->DiskPath());
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    // One read may return fewer bytes than asked for, so it goes on until the count is reached or
    // the file ends. At the end of the file the call still succeeds: asking for 100 bytes with 40
    // left gives TRUE and 40 in done, and the next call gives TRUE and 0.
    while (total < count) {
        const ssize_t moved = ::read(object->Descriptor(), bytes + total, count - total);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved < 0) {
            // An error after some bytes have arrived is not reported by this call; the bytes read
            // so far are handed over as a short read.
            if (total == 0) {
                return FALSE;
            }
            break;
        }
        if (moved == 0) {
            break;
        }
        total += static_cast<DWORD>(moved);
    }
    if (done != nullptr) {
        *done = total;
    }
    return TRUE;
}

BOOL WriteFile(const HANDLE file, const void* buffer, const DWORD count, DWORD* done, LPOVERLAPPED /*overlapped*/)
{
    if (done != nullptr) {
        *done = 0;
    }
    const FileObject* object = AsFile(file);
    if (object == nullptr || (buffer == nullptr && count > 0)) {
        return FALSE;
    }
    if (const int injected = InjectedFailure(FileCall::kWrite, object->DiskPath())) {
        Failed(injected);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < count) {
        const ssize_t moved = ::write(object->Descriptor(), bytes + total, count - total);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            // A write that moves nothing has found no room.
            Failed(moved < 0 ? errno : ENOSPC);
            break;
        }
        total += static_cast<DWORD>(moved);
    }
    if (done != nullptr) {
        *done = total;
    }
    // Unlike a short read, a short write is a failure, though done still tells how much was
    // written. If 60 of 100 bytes fit before the disk is full, the result is FALSE, done is 60 and
    // the last error is ERROR_DISK_FULL.
    return total == count ? TRUE : FALSE;
}

DWORD SetFilePointer(const HANDLE file, const LONG distance, LONG* distanceHigh, const DWORD method)
{
    const FileObject* object = AsFile(file);
    if (object == nullptr || method > FILE_END) {
        return INVALID_SET_FILE_POINTER;
    }
    off_t move = distance;
    // Without a high part the distance is a signed number of its own. With one, the two are halves
    // of a 64-bit distance and the low half is taken as unsigned: high 1 and low 0 move by
    // 4294967296 bytes.
    if (distanceHigh != nullptr) {
        move = static_cast<off_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                                  static_cast<std::uint32_t>(distance));
    }
    const int whence = method == FILE_BEGIN ? SEEK_SET : (method == FILE_CURRENT ? SEEK_CUR : SEEK_END);
    const off_t position = ::lseek(object->Descriptor(), move, whence);
    if (position < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    }
    // Only the low 32 bits fit the result; position 5368709120 returns 1073741824, with 1 in
    // distanceHigh when the caller passed it.
    return static_cast<DWORD>(position);
}

DWORD GetFileSize(const HANDLE file, DWORD* sizeHigh)
{
    const FileObject* object = AsFile(file);
    struct stat info {};
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    if (::fstat(object->Descriptor(), &info) != 0) {
        Failed(errno);
        return INVALID_FILE_SIZE;
    }
    // Split into halves the way SetFilePointer splits a position; a caller that passes no sizeHigh
    // gets the low half alone.
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(const HANDLE file)
{
    const FileObject* object = AsFile(file);
    return object != nullptr && SyncDescriptor(object->Descriptor(), FileCall::kFileFlush, object->DiskPath()) ? TRUE
                                                                                                              : FALSE;
}

// Works for any kernel object: the virtual destructor does the releasing, and for a file it closes
// the descriptor. The handle must not be used or closed again afterwards.
BOOL CloseHandle(const HANDLE object)
{
    if (object == nullptr || object == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    delete static_cast<KernelObject*>(object);
    return TRUE;
}

DWORD GetFileAttributesA(const char* path)
{
    std::string diskPath;
    struct stat info {};
    if (!ToDiskPath(path, diskPath) || ::stat(diskPath.c_str(), &info) != 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    // Follows links, and reports just folder or not; other attributes are not derived from the
    // file's mode.
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryA(const char* path, LPSECURITY_ATTRIBUTES /*security*/)
{
    std::string diskPath;
    if (!ToDiskPath(path, diskPath)) {
        return FALSE;
    }
    // Makes one level only: a missing parent gives ENOENT, and a folder that is already there
    // gives ERROR_FILE_EXISTS. The process's umask narrows the mode.
    if (::mkdir(diskPath.c_str(), 0777) != 0) {
        Failed(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(const char* path)
{
    std::string diskPath;
    if (!ToDiskPath(path, diskPath)) {
        return FALSE;
    }
    // Removes a link itself, not the file it leads to.
    if (::unlink(diskPath.c_str()) != 0) {
        Failed(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(const char* from, const char* to, const DWORD flags)
{
    std::string source;
    std::string target;
    if (!ToDiskPath(from, source) || !ToDiskPath(to, target)) {
        return FALSE;
    }
    // Asked beforehand because rename replaces an existing file without a word.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && Exists(target)) {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    const int injected = InjectedFailure(FileCall::kRename, target);
    // An injected failure skips the rename, so both files stay as they were. A move to another
    // file system is not turned into a copy; it fails with ERROR_NOT_SAME_DEVICE.
    if (injected != 0 || std::rename(source.c_str(), target.c_str()) != 0) {
        Failed(injected != 0 ? injected : errno);
        return FALSE;
    }
    // The rename has already happened, so a failed flush is only said and the call still returns
    // TRUE. The last error then holds the reason for the flush failure, which the message puts
    // into words.
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0 && !SyncFolderOf(target)) {
        SayOnStderr(
            "caldrevin: \"%s\" is in place, but its folder could not be flushed (%s): a power cut now could "
            "still undo it\n",
            target.c_str(), DescribeFileError(GetLastError()));
    }
    return TRUE;
}
