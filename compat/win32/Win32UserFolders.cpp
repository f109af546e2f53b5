/*
 * Finds the user's settings and data folders and fills them on a first start from what lies beside
 * the executable. ConfigDiskFolder and DataDiskFolder choose the disk paths, from the test
 * override or else from the environment; the public getters only convert these to Windows form and
 * create nothing. PrepareUserFolders makes the folders and, for one that holds nothing yet, passes
 * the original to CopyInto, which has CopyTree copy it within a budget and then renames the result
 * into place. The test override is the only state shared between calls and is guarded by a mutex.
 */
#include "compat/win32/Win32UserFolders.h"

#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Stderr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "caldrevin";
constexpr const char* kSettingsFileName = "Caldrevin.ini";
constexpr const char* kSaveFolderName = "Save";
// Marks a copy in progress. CopyInto adds it to the target's name and HoldsNothing overlooks names
// that end in it, so both must use the same suffix.
constexpr const char* kCopySuffix = ".copying";

struct TestFolders {
    std::string config;
    std::string data;
};

// Guards g_testFolders. Readers copy the string out while holding it and release it before looking
// at the environment.
std::mutex g_testLock;
std::optional<TestFolders> g_testFolders;

bool IsAbsolute(const char* const path)
{
    return path != nullptr && path[0] == '/';
}

// An absolute HOME wins over the user database. Empty when neither gives an absolute path, which
// callers must check before joining anything to it.
std::string HomeFolder()
{
    const char* const home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        return home;
    }
    std::vector<char> buffer(4096);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && IsAbsolute(found->pw_dir)) {
        // pw_dir points into buffer, so it is copied into the returned string before the buffer
        // goes away.
        return found->pw_dir;
    }
    return {};
}

// "$variable/caldrevin", or "~/<below home>/caldrevin" when the variable is unset, empty or relative.
std::string XdgFolder(const char* const variable, const char* const belowHome)
{
    const char* const value = std::getenv(variable);
    if (IsAbsolute(value)) {
        return (fs::path(value) / kFolderName).string();
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    // belowHome must be relative, since joining an absolute path would discard home. With
    // HOME=/home/ann and ".config" this gives /home/ann/.config/caldrevin.
    return (fs::path(home) / belowHome / kFolderName).string();
}

std::string ConfigDiskFolder()
{
    {
        const std::lock_guard<std::mutex> guard(g_testLock);
        if (g_testFolders) {
            return g_testFolders->config;
        }
    }
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataDiskFolder()
{
    {
        const std::lock_guard<std::mutex> guard(g_testLock);
        if (g_testFolders) {
            return g_testFolders->data;
        }
    }
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string ToWindowsForm(const std::string& diskPath)
{
    std::string windows;
    Utf8ToCp1250(diskPath, windows);
    std::replace(windows.begin(), windows.end(), '/', '\\');
    // Closing backslashes are dropped so that callers can append "\name"; the size test keeps a
    // lone "\" for the root.
    while (windows.size() > 1 && windows.back() == '\\') {
        windows.pop_back();
    }
    return windows;
}

// A file or folder beside the executable, spelled in any ASCII case; empty when it is not there.
fs::path BesideExecutable(const char* const relativeWindowsPath)
{
    char module[1024] = {};
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    // A length that fills the buffer means the path was cut short, and a cut path could name
    // another folder.
    if (length == 0 || length >= sizeof module) {
        return {};
    }
    std::string path(module);
    const std::size_t separator = path.rfind('\\');
    if (separator == std::string::npos) {
        return {};
    }
    // The separator stays, so "\opt\game\program" with "Data\Save" becomes "\opt\game\Data\Save".
    path.resize(separator + 1);
    path += relativeWindowsPath;
    std::string disk;
    std::error_code error;
    if (!ToDiskPath(path.c_str(), disk) || !fs::exists(disk, error)) {
        return {};
    }
    return disk;
}

// Nothing but what an interrupted copy left.
bool HoldsNothing(const fs::path& folder)
{
    std::error_code error;
    // A data folder with only "Save.copying" in it still counts as empty, so an interrupted first
    // copy is tried again. Any other entry, even an unrelated one, prevents the copy.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (!entry->path().filename().string().ends_with(kCopySuffix)) {
            return false;
        }
    }
    // A folder that cannot be listed counts as not empty, so nothing is copied into a folder of
    // unknown content.
    return !error;
}

bool MakeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // A folder that already exists is no error for create_directories, so this passes on later
    // starts too.
    if (error || !fs::is_directory(folder, error)) {
        SayOnStderr("caldrevin: the folder \"%s\" cannot be made: %s\n", folder.c_str(),
                    error ? error.message().c_str() : "a file is in its place");
        return false;
    }
    return true;
}

// A copy of a read-only original is made writable by its owner, so the game can replace it.
void AddOwnerWrite(const fs::path& file)
{
    std::error_code error;
    // The add option leaves the other permission bits alone. A failure is ignored: the copy is
    // kept as it is.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
}

// The most a first start copies, far above any real save folder (a few slots of some 100 KB).
constexpr std::uintmax_t kMostCopiedEntries = 1000;
constexpr std::uintmax_t kMostCopiedBytes = 64u << 20;
// Also bounds the recursion of CopyTree. The copied folder itself has depth 0; a folder at depth
// 33 is left out, while files directly inside one at depth 32 are still copied.
constexpr int kDeepestCopiedFolder = 32;

// One budget is shared by the whole recursion of a CopyInto call. Folders count as entries of size
// 0, and spent stays set once it is set.
struct CopyBudget {
    std::uintmax_t entries = 0;
    std::uintmax_t bytes = 0;
    bool spent = false;
};

const char* KindOf(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::symlink: return "a link";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    default: return "no regular file or folder";
    }
}

// Takes one entry of the given size from the budget; false (the budget spent) when it does not fit.
bool Take(CopyBudget& budget, const std::uintmax_t size)
{
    // bytes never exceeds the limit, so the subtraction cannot wrap, whereas adding a huge size
    // could. With 60 MiB taken, a file of 5 MiB exceeds the 4 MiB left and spends the budget, so
    // smaller files after it are refused too.
    if (budget.spent || budget.entries + 1 > kMostCopiedEntries || size > kMostCopiedBytes - budget.bytes) {
        budget.spent = true;
        return false;
    }
    ++budget.entries;
    budget.bytes += size;
    return true;
}

// Regular files and real folders only, links not followed; what is left out is said. Folders are
// made with the usual rights, not the originals', so their content can be written.
void CopyTree(const fs::path& source, const fs::path& target, const int depth, CopyBudget& budget,
              std::error_code& error)
{
    const fs::file_status status = fs::symlink_status(source, error);
    if (error) {
        return;
    }
    const bool folder = fs::is_directory(status);
    // Skipping an entry of another kind sets no error and takes nothing from the budget, so the
    // copy goes on with its neighbours.
    if (!folder && !fs::is_regular_file(status)) {
        SayOnStderr("caldrevin: \"%s\" is not copied: it is %s\n", source.c_str(), KindOf(status));
        return;
    }
    if (folder && depth > kDeepestCopiedFolder) {
        SayOnStderr("caldrevin: \"%s\" is not copied: it lies more than %d folders deep\n", source.c_str(),
                    kDeepestCopiedFolder);
        return;
    }
    const std::uintmax_t size = folder ? 0 : fs::file_size(source, error);
    // Taken before anything is written, so an entry that does not fit leaves no trace in the
    // target.
    if (error || !Take(budget, size)) {
        return;
    }
    if (!folder) {
        fs::copy_file(source, target, error);
        if (!error) {
            AddOwnerWrite(target);
        }
        return;
    }
    fs::create_directory(target, error);
    for (fs::directory_iterator entry(source, error), end; !error && !budget.spent && entry != end;
         entry.increment(error)) {
        CopyTree(entry->path(), target / entry->path().filename(), depth + 1, budget, error);
    }
}

// The copy is made under a temporary name and renamed once whole, so a failed copy leaves the
// target as it was and the next start tries again. False when nothing was copied.
bool CopyInto(const fs::path& source, const fs::path& target, const char* const what)
{
    fs::path partial = target;
    // += extends the last name without adding a separator: "Save" becomes "Save.copying" in the
    // same folder, which keeps the later rename within one file system.
    partial += kCopySuffix;
    std::error_code error;
    // Clears what an interrupted copy left, since copy_file without options refuses a target that
    // exists.
    fs::remove_all(partial, error);
    error.clear();
    CopyBudget budget;
    CopyTree(source, partial, 0, budget, error);
    // A spent budget is not an error: what did fit is still renamed into place, and later starts
    // then find the folder filled and do not copy the rest.
    if (budget.spent) {
        SayOnStderr("caldrevin: \"%s\" holds more than %ju files and folders or %ju bytes; the rest is not copied\n",
                    source.c_str(), kMostCopiedEntries, kMostCopiedBytes);
    }
    // Stays false when the source itself was skipped or was too large, in which case there is
    // nothing to rename.
    const bool copied = budget.entries > 0;
    if (!error && copied) {
        fs::rename(partial, target, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        SayOnStderr("caldrevin: the %s \"%s\" could not be copied to \"%s\": %s\n", what, source.c_str(),
                    target.c_str(), error.message().c_str());
        return false;
    }
    return copied;
}

}  // namespace

std::string UserConfigFolder()
{
    const std::string disk = ConfigDiskFolder();
    return disk.empty() ? std::string() : ToWindowsForm(disk);
}

std::string UserDataFolder()
{
    const std::string disk = DataDiskFolder();
    return disk.empty() ? std::string() : ToWindowsForm(disk);
}

// The two folders are handled independently, so a failure with one does not keep the other from
// being made. A copy that fails shows only in copies and on stderr, not in the result. Without a
// home folder, copies is left untouched.
bool PrepareUserFolders(UserFolderCopies* const copies)
{
    UserFolderCopies made;
    const fs::path config = ConfigDiskFolder();
    const fs::path data = DataDiskFolder();
    if (config.empty() || data.empty()) {
        SayOnStderr("caldrevin: there is no home folder for the settings and saves (HOME is not set)\n");
        return false;
    }
    bool ready = true;
    if (MakeFolder(config)) {
        const fs::path settings = BesideExecutable(kSettingsFileName);
        std::error_code error;
        // The emptiness test must come before the copy, as CopyInto does not check whether its
        // target exists.
        if (HoldsNothing(config) && !settings.empty() && fs::is_regular_file(settings, error)) {
            made.settings = CopyInto(settings, config / kSettingsFileName, "settings file");
        }
    } else {
        ready = false;
    }
    if (MakeFolder(data)) {
        const fs::path saves = BesideExecutable("Data\\Save");
        std::error_code error;
        if (HoldsNothing(data) && !saves.empty() && fs::is_directory(saves, error)) {
            made.saves = CopyInto(saves, data / kSaveFolderName, "saves");
        }
    } else {
        ready = false;
    }
    if (copies != nullptr) {
        *copies = made;
    }
    return ready;
}

void SetUserFoldersForTesting(const char* const configFolder, const char* const dataFolder)
{
    const std::lock_guard<std::mutex> guard(g_testLock);
    // One null is enough to drop both overrides, so a test cannot redirect just one folder.
    if (configFolder == nullptr || dataFolder == nullptr) {
        g_testFolders.reset();
        return;
    }
    g_testFolders = TestFolders {configFolder, dataFolder};
}
