/*
 * Opens an existing regular file by starting an external program with the file's path as its one
 * argument. ShellExecuteA checks verb and parameters first, then the file, so a refused call
 * starts no process. The result tells only that the opener was started, not how it ended.
 */
#include "compat/win32/Win32Shell.h"

#include "compat/win32/Win32Path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kDefaultOpener = "xdg-open";

std::mutex g_openerLock;
std::string g_opener = kDefaultOpener;

// Returns a copy, so the lock is not held while the process is started.
std::string Opener()
{
    const std::lock_guard<std::mutex> guard(g_openerLock);
    return g_opener;
}

HINSTANCE Result(const std::intptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

bool IsOpenVerb(const char* const verb)
{
    return verb == nullptr || std::strcmp(verb, "open") == 0;
}

// An absolute path, so that the opener never reads it as one of its options.
bool ExistingFileDiskPath(const char* const file, std::string& diskPath)
{
    struct stat info {};
    // ToDiskPath must come first, as it fills the path that stat reads; a directory is refused.
    if (file == nullptr || !ToDiskPath(file, diskPath) || ::stat(diskPath.c_str(), &info) != 0
        || !S_ISREG(info.st_mode)) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(diskPath, error);
    if (error) {
        return false;
    }
    diskPath = absolute.string();
    return true;
}

// The opener hands the file to a browser and ends; its status is not waited for on the caller's
// thread.
void ReapWhenDone(const pid_t child)
{
    // Without waitpid the ended child would stay a zombie; a wait broken by a signal (EINTR) is
    // repeated.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

HINSTANCE ShellExecuteA(HWND /*window*/, const char* const verb, const char* const file,
                        const char* const parameters, const char* /*folder*/, int /*show*/)
{
    if (!IsOpenVerb(verb) || (parameters != nullptr && parameters[0] != '\0')) {
        return Result(SE_ERR_NOASSOC);
    }
    std::string diskPath;
    if (!ExistingFileDiskPath(file, diskPath)) {
        return Result(SE_ERR_FNF);
    }
    std::string program = Opener();
    // No shell parses these, so a path with blanks stays one argument.
    char* const arguments[] = {program.data(), diskPath.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        return Result(SE_ERR_NOASSOC);
    }
    ReapWhenDone(child);
    return Result(kShellExecuteStarted);
}

void SetShellOpenerForTesting(const char* const program)
{
    const std::lock_guard<std::mutex> guard(g_openerLock);
    // Null brings back the default opener.
    g_opener = program != nullptr ? program : kDefaultOpener;
}
