#include "compat/win32/Win32TempFiles.h"

#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Stderr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
// A process id has at most 10 digits.
constexpr std::size_t kMaxIdDigits = 10;
// "<file>.bad", then "<file>.2.bad" up to this number.
constexpr int kLastKeptAsideNumber = 99;

bool IsDigits(const std::string_view text)
{
    if (text.empty() || text.size() > kMaxIdDigits) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Another process of that id runs now (this one is not counted: it has written nothing yet).
bool IsAnotherRunningProcess(const unsigned long id)
{
    const auto process = static_cast<pid_t>(id);
    if (static_cast<unsigned long>(process) != id || process <= 0 || process == ::getpid()) {
        return false;
    }
    return ::kill(process, 0) == 0 || errno == EPERM;
}

// "<file>.tmp", or "<file>.<id>.tmp" of a process that no longer runs; names compared without
// regard to ASCII case, as the disk-path boundary matches them.
bool IsLeftover(const std::string_view name, const std::string_view file)
{
    if (name.size() < file.size() + kTemporarySuffix.size() ||
        !EqualsIgnoringAsciiCase(name.substr(0, file.size()), file) ||
        !EqualsIgnoringAsciiCase(name.substr(name.size() - kTemporarySuffix.size()), kTemporarySuffix)) {
        return false;
    }
    const std::string_view middle =
        name.substr(file.size(), name.size() - file.size() - kTemporarySuffix.size());
    if (middle.empty()) {
        return true;
    }
    if (middle.front() != '.' || !IsDigits(middle.substr(1))) {
        return false;
    }
    return !IsAnotherRunningProcess(std::strtoul(std::string(middle.substr(1)).c_str(), nullptr, 10));
}

}  // namespace

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

bool TemporaryFileFor(const char* const path, char* const out, const std::size_t outSize)
{
    if (path == nullptr || out == nullptr || outSize == 0) {
        return false;
    }
    const int length = std::snprintf(out, outSize, "%s.%lu%.*s", path, static_cast<unsigned long>(GetCurrentProcessId()),
                                     static_cast<int>(kTemporarySuffix.size()), kTemporarySuffix.data());
    return length >= 0 && static_cast<std::size_t>(length) < outSize;
}

bool ReplaceWholeFile(const char* const path, const std::string_view bytes)
{
    if (path == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::vector<char> temporary(std::strlen(path) + 32);
    if (!TemporaryFileFor(path, temporary.data(), temporary.size())) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    const HANDLE file = CreateFileA(temporary.data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD done = 0;
    const bool written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != FALSE &&
                         done == bytes.size() && FlushFileBuffers(file) != FALSE;
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileA(temporary.data());
        SetLastError(writeError);
        return false;
    }
    if (MoveFileExA(temporary.data(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
        const DWORD renameError = GetLastError();
        DeleteFileA(temporary.data());
        SetLastError(renameError);
        return false;
    }
    return true;
}

namespace {

// "<file>.bad" for 1, else "<file>.<number>.bad"; false when it does not fit.
bool KeptAsideName(const char* const path, const int number, char* const out, const std::size_t outSize)
{
    const int length = number == 1 ? std::snprintf(out, outSize, "%s.bad", path)
                                   : std::snprintf(out, outSize, "%s.%d.bad", path, number);
    if (length < 0 || static_cast<std::size_t>(length) >= outSize) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return true;
}

// With every kept-aside name taken, the file replaces the kept file written longest ago (of equals,
// the lowest number), in one rename; kept folders and links are never replaced.
bool ReplaceOldestKeptFile(const char* const path, char* const out, const std::size_t outSize)
{
    int oldest = 0;
    std::filesystem::file_time_type oldestTime;
    for (int number = 1; number <= kLastKeptAsideNumber; ++number) {
        std::string diskPath;
        std::error_code error;
        if (!KeptAsideName(path, number, out, outSize) || !ToDiskPath(out, diskPath) ||
            !std::filesystem::is_regular_file(std::filesystem::symlink_status(diskPath, error))) {
            continue;
        }
        const std::filesystem::file_time_type written = std::filesystem::last_write_time(diskPath, error);
        if (!error && (oldest == 0 || written < oldestTime)) {
            oldest = number;
            oldestTime = written;
        }
    }
    if (oldest == 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    KeptAsideName(path, oldest, out, outSize);
    if (MoveFileExA(path, out, MOVEFILE_REPLACE_EXISTING) == FALSE) {
        return false;
    }
    std::string file;
    std::string replaced;
    ToDiskPath(path, file);
    ToDiskPath(out, replaced);
    SayOnStderr("caldrevin: \"%s.bad\" to \"%s.%d.bad\" are all taken: \"%s\", the oldest of them, is replaced\n",
                file.c_str(), file.c_str(), kLastKeptAsideNumber, replaced.c_str());
    return true;
}

}  // namespace

bool KeepFileAside(const char* const path, char* const out, const std::size_t outSize)
{
    if (out == nullptr || outSize == 0) {
        return false;
    }
    bool allTaken = path != nullptr;
    for (int number = 1; allTaken && number <= kLastKeptAsideNumber; ++number) {
        if (!KeptAsideName(path, number, out, outSize)) {
            allTaken = false;
        } else if (MoveFileExA(path, out, 0)) {
            return true;
        } else {
            allTaken = GetLastError() == ERROR_FILE_EXISTS;
        }
    }
    if (allTaken && ReplaceOldestKeptFile(path, out, outSize)) {
        return true;
    }
    out[0] = '\0';
    return false;
}

std::vector<std::string> RemoveLeftoverTemporaries(const char* const path)
{
    std::vector<std::string> removed;
    std::string diskPath;
    if (path == nullptr || !ToDiskPath(path, diskPath)) {
        return removed;
    }
    const std::filesystem::path target(diskPath);
    const std::string file = target.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entry(target.parent_path(), error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& candidate = entry->path();
        std::error_code statusError;
        if (!IsLeftover(candidate.filename().string(), file) ||
            std::filesystem::is_directory(std::filesystem::symlink_status(candidate, statusError))) {
            continue;
        }
        if (::unlink(candidate.c_str()) == 0) {
            removed.push_back(candidate.string());
        }
    }
    return removed;
}

void RemoveFolderAtProcessEndForTesting(const char* const diskFolder)
{
    if (diskFolder == nullptr || diskFolder[0] == '\0') {
        return;
    }
    // The watcher reads the pipe until every writing end is closed: this process holds the only
    // one, close-on-exec, so that no program it starts keeps it open.
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    // Closed by the watcher's exec, once it is in a session of its own: from then on a kill of
    // this process's whole group (Ctrl-C, a time limit) leaves it running.
    int started[2] = {-1, -1};
    if (::pipe2(started, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        // Only calls that are safe after a fork, up to the exec.
        ::setsid();
        ::dup2(ends[0], STDIN_FILENO);
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execl("/bin/sh", "sh", "-c", "cat >/dev/null; exec rm -rf -- \"$0\"", diskFolder,
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    ::close(started[1]);
    if (watcher < 0) {
        ::close(ends[1]);
    } else {
        char ignored = 0;
        while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) {
        }
    }
    ::close(started[0]);
}
