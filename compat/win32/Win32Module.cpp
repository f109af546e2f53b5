/*
 * Finds the path of the running executable and hands it out as Windows code expects it. The target
 * of /proc/self/exe is read, its folder is swapped for the test folder when one is set, and the
 * result is turned from UTF-8 into CP1250 with backslashes. The test folder is the only state kept
 * between calls, read and written under one mutex.
 */
#include "compat/win32/Win32Module.h"

#include "compat/win32/Win32Path.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_folderLock;
std::string g_testFolder;

std::string ReadExecutablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts without an error and adds no terminator, so a full buffer may hold a cut
        // path: 256 bytes in 256 lead to another try with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutablePath()
{
    std::string path = ReadExecutablePath();
    const std::lock_guard<std::mutex> guard(g_folderLock);
    if (g_testFolder.empty()) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return g_testFolder + "/" + name;
}

}  // namespace

DWORD GetModuleFileNameA(const HINSTANCE module, char* buffer, const DWORD size)
{
    if (module != nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    std::string path;
    Utf8ToCp1250(ExecutablePath(), path);
    std::replace(path.begin(), path.end(), '/', '\\');
    // The terminator counts towards size: a path of 10 characters fits from size 11 on, while size
    // 10 gets 9 characters and returns 10.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

void SetModuleFolderForTesting(const char* diskFolder)
{
    const std::lock_guard<std::mutex> guard(g_folderLock);
    g_testFolder = diskFolder == nullptr ? std::string() : std::string(diskFolder);
    while (g_testFolder.size() > 1 && g_testFolder.back() == '/') {
        g_testFolder.pop_back();
    }
}
