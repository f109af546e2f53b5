/*
 * Keeps one error code per thread and translates in two steps: an errno value to a Win32 code
 * through one table, and a code to words for a message through the other. Both tables are searched
 * from the top, with a fallback for what they do not list. A full disk, for example, goes from
 * ENOSPC to ERROR_DISK_FULL to "the disk is full".
 */
#include "compat/win32/Win32Errors.h"

#include <cerrno>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

struct ErrnoCode {
    int error;
    DWORD code;
};

// Several errno values share a code, so the errno cannot be told from it afterwards: ENOSPC and
// EFBIG both become ERROR_DISK_FULL.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_DIRECTORY_NOT_SUPPORTED},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENOTEMPTY, ERROR_FILE_EXISTS},
    {ENOSPC, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EIO, ERROR_IO_DEVICE},
    {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
};

struct CodeWords {
    DWORD code;
    const char* words;
};

constexpr CodeWords kCodeWords[] = {
    {ERROR_SUCCESS, "no error was given"},
    {ERROR_FILE_NOT_FOUND, "the file or folder is missing"},
    {ERROR_PATH_NOT_FOUND, "the folder is missing"},
    {ERROR_TOO_MANY_OPEN_FILES, "too many files are open"},
    {ERROR_ACCESS_DENIED, "no permission"},
    {ERROR_NOT_ENOUGH_MEMORY, "there is not enough memory"},
    {ERROR_NOT_SAME_DEVICE, "the two places are on different disks"},
    {ERROR_WRITE_PROTECT, "the folder is read-only"},
    {ERROR_SHARING_VIOLATION, "the file is in use"},
    {ERROR_FILE_EXISTS, "it exists already"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
    {ERROR_FILE_TOO_LARGE, "the file is larger than it may be"},
    {ERROR_DIRECTORY_NOT_SUPPORTED, "a folder is in the file's place"},
    {ERROR_IO_DEVICE, "the disk could not be read or written"},
    {ERROR_DISK_QUOTA_EXCEEDED, "the disk quota is used up"},
};

}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(const DWORD code)
{
    t_lastError = code;
}

// Returns a string literal, so the caller must not free it. ERROR_INVALID_HANDLE and
// ERROR_GEN_FAILURE have no entry and get the fallback.
const char* DescribeFileError(const DWORD code)
{
    for (const CodeWords& entry : kCodeWords) {
        if (entry.code == code) {
            return entry.words;
        }
    }
    return "the system refused it";
}

// Leaves the thread's last error alone; the caller passes the result to SetLastError. An errno of
// 0 is not listed and becomes ERROR_GEN_FAILURE, not ERROR_SUCCESS.
DWORD Win32ErrorFromErrno(const int error)
{
    for (const ErrnoCode& entry : kErrnoCodes) {
        if (entry.error == error) {
            return entry.code;
        }
    }
    return ERROR_GEN_FAILURE;
}
