#pragma once

// Files and folders: the Win32 calls the engine makes, over POSIX files. Paths are in the
// engine's Windows form and pass the disk-path boundary of Win32Path.h.

#include "compat/win32/Win32Types.h"

#include <functional>
#include <string>
#include <vector>

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1u;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10u;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80u;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1u;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8u;

// Base of every object a HANDLE of this layer points to; CloseHandle deletes it.
class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;
};

// Every call that fails says why through GetLastError (Win32Errors.h).

// Access GENERIC_READ and/or GENERIC_WRITE; creation OPEN_EXISTING, OPEN_ALWAYS or
// CREATE_ALWAYS. INVALID_HANDLE_VALUE when the file cannot be opened or is no regular file (a
// folder; a FIFO, device or socket, which is said on stderr and never waited for), and for reading
// when it lies below a data folder but its real path, links followed, leaves that folder (said).
HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
// *done is the count moved: 0 at the end of the file.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, LPOVERLAPPED overlapped);
// The new position; a move before the start gives INVALID_SET_FILE_POINTER and keeps it.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// The low 32 bits of the size, the high ones in *sizeHigh when it is given (a file past 4 GiB is
// then told whole). INVALID_FILE_SIZE when the size cannot be had, with GetLastError set: a file
// whose low bits are all set leaves it as it was.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// Returns once the file's bytes are on the disk.
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);

// INVALID_FILE_ATTRIBUTES when missing; FILE_ATTRIBUTE_DIRECTORY for a folder.
DWORD GetFileAttributesA(const char* path);
// One level; FALSE when it exists already or cannot be made.
BOOL CreateDirectoryA(const char* path, LPSECURITY_ATTRIBUTES security);
BOOL DeleteFileA(const char* path);
// Renames a file; with MOVEFILE_REPLACE_EXISTING an existing target is replaced atomically; with
// MOVEFILE_WRITE_THROUGH it returns once the rename is on the disk. A rename done whose folder then
// cannot be flushed is TRUE (the file is in place), and standard error says that a power cut could
// still undo it.
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);

// A folder of data from outside (an adventure's Data folder, which may itself be a link): files read
// below it must really lie inside it. Added once per holder, removed by the same holder.
void AddDataFolder(const char* windowsFolder);
void RemoveDataFolder(const char* windowsFolder);

// For fuzz targets and their replays: once a folder is added, opening a disk path outside every
// added folder is a finding: the path is said on standard error and the program aborts.
void ConfineFileOpensForTesting(const char* diskFolder);
// For tests: while set, every disk path about to be opened is added to the list.
void WatchFileOpensForTesting(std::vector<std::string>* opened);
// Called before every open: notes the path for the watch, and aborts as above when it lies outside
// the added folders.
void CheckConfinedOpen(const std::string& diskPath);

// For tests: the calls through which this layer writes, to count them or make them fail.
enum class FileCall { kCreate, kWrite, kFileFlush, kFolderFlush, kRename };
// Called just before the system is asked, with the disk path concerned (the file created, written
// or flushed, the folder flushed, a rename's target); an errno value returned fails the call with
// that error instead, 0 lets it go on. An empty hook removes it.
using FileCallHook = std::function<int(FileCall call, const std::string& diskPath)>;
void SetFileCallHookForTesting(FileCallHook hook);
// For tests: called before every read, on the reading thread, with the file's disk path; a test
// may hold the reader there. Set and removed (empty) while no other thread reads.
using FileReadHook = std::function<void(const std::string& diskPath)>;
void SetFileReadHookForTesting(FileReadHook hook);
