/*
 * Exercises the Win32 file calls on real files in a temporary folder. Tests prepare files through
 * the folder object with forward slashes, act through Windows paths with backslashes, often in
 * another letter case, and then look at the disk directly. The fixture's helpers open, read and
 * write through the calls under test. Where system calls matter, a FileCallHookScope is created
 * before the calls to count them or make one fail.
 */
#include "compat/win32/Win32Files.h"

#include "compat/win32/Win32Errors.h"
#include "tests/support/FileCallHook.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <string>

namespace {

class FilesTest : public testing::Test {
protected:
    std::string At(const std::string& belowFolder) const { return folder.WindowsPath() + "\\" + belowFolder; }

    // Hands back whatever CreateFileA gives, unchecked, so that tests can also expect a refusal. A
    // valid handle is the caller's to close.
    HANDLE OpenForReading(const std::string& belowFolder) const
    {
        return CreateFileA(At(belowFolder).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // The creation argument decides what happens to existing content: OPEN_ALWAYS keeps it,
    // CREATE_ALWAYS empties the file.
    HANDLE OpenForWriting(const std::string& belowFolder, const DWORD creation) const
    {
        return CreateFileA(At(belowFolder).c_str(), GENERIC_WRITE, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }

    // Makes a single read of at most 64 bytes from the current position and moves past them. At
    // the end of the file the read still succeeds with a count of 0, which gives an empty string.
    static std::string ReadAll(const HANDLE file)
    {
        char buffer[64] = {};
        DWORD done = 0;
        EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
        return std::string(buffer, done);
    }

    // Expects the whole text to be taken by one call; writing starts at the current file position.
    static void WriteText(const HANDLE file, const std::string& text)
    {
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr));
        EXPECT_EQ(done, text.size());
    }

    // googletest builds a new fixture for each test, so each has its own folder object.
    TempFolder folder;
};

TEST_F(FilesTest, ReadingOpensOnlyExistingFiles)
{
    folder.Write("present.txt", "abc");
    folder.Write("Folder/inside.txt", "x");
    EXPECT_EQ(OpenForReading("missing.txt"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenForReading("Folder"), INVALID_HANDLE_VALUE);
    // The file was made as present.txt; the lookup must ignore letter case.
    const HANDLE file = OpenForReading("PRESENT.TXT");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 3u);
    EXPECT_EQ(ReadAll(file), "abc");
    // The first read consumed all three bytes, so this one starts at the end: success with nothing
    // read, not an error.
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, OpenAlwaysKeepsBytesPastTheWrittenEnd)
{
    folder.Write("shot.bmp", "0123456789");
    const HANDLE file = OpenForWriting("shot.bmp", OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteText(file, "abc");
    CloseHandle(file);
    // Only the first three of the ten bytes are overwritten; the other seven stay, since opening
    // did not shorten the file.
    EXPECT_EQ(folder.Read("shot.bmp"), "abc3456789");
}

TEST_F(FilesTest, CreateAlwaysEmptiesTheFile)
{
    folder.Write("ruma.sav", "0123456789");
    const HANDLE file = OpenForWriting("ruma.sav", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteText(file, "abc");
    CloseHandle(file);
    EXPECT_EQ(folder.Read("ruma.sav"), "abc");
}

TEST_F(FilesTest, CreatingReusesAnExistingCaseVariant)
{
    folder.Write("Caldrevin.ini", "old");
    const HANDLE file = OpenForWriting("caldrevin.ini", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteText(file, "new");
    CloseHandle(file);
    EXPECT_EQ(folder.Read("Caldrevin.ini"), "new");
    // On a case-sensitive disk a careless create would leave a second file beside the old one, and
    // later lookups could find either.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "caldrevin.ini"));
}

TEST_F(FilesTest, FilePointerMovesPastTheEndButNotBeforeTheStart)
{
    folder.Write("data.bin", "0123456789");
    const HANDLE file = OpenForReading("data.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_CURRENT), 6u);
    // Counts back from the end: 10 - 1 = 9.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 9u);
    // 9 - 20 would be -11, before the start. The move is refused and, as the next line checks, the
    // position stays at 9.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 9u);
    // Past the end is allowed, and reading there succeeds with no bytes.
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    EXPECT_EQ(ReadAll(file), "");
    CloseHandle(file);
}

TEST_F(FilesTest, InvalidHandlesFail)
{
    // Starts at a value other than 0 to prove that ReadFile clears the count even when it fails.
    DWORD done = 7;
    char byte = 0;
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(WriteFile(nullptr, &byte, 1, &done, nullptr));
    EXPECT_EQ(SetFilePointer(INVALID_HANDLE_VALUE, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    // A null handle is as invalid as INVALID_HANDLE_VALUE, and neither may be reported as closed.
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
}

// A save's pass: written, flushed, renamed over the old file with the rename flushed too.
TEST_F(FilesTest, AFlushedFileRenamedWriteThroughReplacesTheOldOne)
{
    folder.Write("Save/ruma.sav", "old");
    const HANDLE file = OpenForWriting("Save\\ruma.sav.tmp", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteText(file, "new");
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    EXPECT_TRUE(MoveFileExA(At("Save\\ruma.sav.tmp").c_str(), At("Save\\ruma.sav").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(folder.Read("Save/ruma.sav"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Save" / "ruma.sav.tmp"));
    // Permission to replace does not make up for a missing source: the call must fail although the
    // target exists.
    EXPECT_FALSE(MoveFileExA(At("Save\\missing.tmp").c_str(), At("Save\\ruma.sav").c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

TEST_F(FilesTest, AttributesTellFilesFoldersAndMissingPaths)
{
    folder.Write("Save/ruma.sav", "x");
    EXPECT_EQ(GetFileAttributesA(At("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    // Only the directory bit is compared, as other attribute bits may be set beside it.
    EXPECT_EQ(GetFileAttributesA(At("SAVE").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    const DWORD file = GetFileAttributesA(At("save\\RUMA.SAV").c_str());
    // Must come before the bit test below, because INVALID_FILE_ATTRIBUTES has every bit set, the
    // directory bit included.
    ASSERT_NE(file, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(file & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA("c:\\Caldrevin.ini"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, DirectoriesAreMadeOneLevelAtATime)
{
    EXPECT_TRUE(CreateDirectoryA(At("Save").c_str(), nullptr));
    // Save already exists, and save counts as the same name, so no second folder may appear.
    EXPECT_FALSE(CreateDirectoryA(At("save").c_str(), nullptr));
    // The parent folder a is missing, and the call does not create it on the way to b.
    EXPECT_FALSE(CreateDirectoryA(At("a\\b").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "Save"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "save"));
}

TEST_F(FilesTest, DeleteRemovesFilesOnly)
{
    folder.Write("info.sav", "x");
    folder.Write("Folder/x", "x");
    EXPECT_TRUE(DeleteFileA(At("INFO.SAV").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "info.sav"));
    // The same file once more, now gone: deleting what is missing is a failure.
    EXPECT_FALSE(DeleteFileA(At("info.sav").c_str()));
    EXPECT_FALSE(DeleteFileA(At("Folder").c_str()));
}

TEST_F(FilesTest, MoveReplacesOnlyWhenAsked)
{
    folder.Write("Caldrevin.ini", "old");
    folder.Write("settings.tmp", "new");
    // The target exists under another letter case, which is enough to block a move without the
    // replace flag. The source must stay too, since the next move uses it.
    EXPECT_FALSE(MoveFileExA(At("settings.tmp").c_str(), At("caldrevin.ini").c_str(), 0));
    EXPECT_EQ(folder.Read("Caldrevin.ini"), "old");
    EXPECT_TRUE(MoveFileExA(At("settings.tmp").c_str(), At("caldrevin.ini").c_str(), MOVEFILE_REPLACE_EXISTING));
    // The new content goes in under the spelling already on disk, not the one passed to the call.
    EXPECT_EQ(folder.Read("Caldrevin.ini"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "settings.tmp"));
    // No file has the new name, so the move needs no flag.
    EXPECT_TRUE(MoveFileExA(At("Caldrevin.ini").c_str(), At("moved.ini").c_str(), 0));
    EXPECT_EQ(folder.Read("moved.ini"), "new");
}

// FIFOs, devices and sockets are no files of the game: refused at once and said, for reading and
// for writing; the open runs on a thread of its own, late on a loaded machine, released from here
// should it wait a minute.
TEST_F(FilesTest, FilesThatAreNotRegularAreRefusedWithoutWaiting)
{
    const std::filesystem::path fifo = folder.Path() / "languages.xml";
    // A plain open of a FIFO waits until the other end is opened as well. Nobody opens it here, so
    // a call that did not check the file type would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "writing" : "reading");
        testing::internal::CaptureStderr();
        // std::launch::async forces a separate thread. A deferred task would run only inside
        // get(), on this thread, and the deadline could not catch a hang.
        std::future<HANDLE> opened = std::async(std::launch::async, [this, writing] {
            return writing ? OpenForWriting("languages.xml", CREATE_ALWAYS) : OpenForReading("languages.xml");
        });
        const bool returned = opened.wait_until(HangGuard().End()) == std::future_status::ready;
        // Opening the opposite end frees a stuck open: a waiting writer needs a reader, a waiting
        // reader needs a writer. Otherwise get() below would not return.
        if (!returned) {
            // Without waiting itself: an open that has not reached the FIFO yet leaves no reader.
            const int other = ::open(fifo.c_str(), (writing ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
            if (other >= 0) {
                ::close(other);
            }
        }
        // Joins the result before the capture ends, so that anything the other thread printed is
        // included.
        const HANDLE file = opened.get();
        const std::string said = testing::internal::GetCapturedStderr();
        // Comes only after the open has returned and the capture has ended, because a failed
        // assertion leaves the test at once.
        ASSERT_TRUE(returned) << "the open waited on the FIFO";
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        const std::string refusal = std::string("\"").append(fifo.string()).append("\" is not a regular file; refused");
        EXPECT_NE(said.find(refusal), std::string::npos) << said;
    }
    testing::internal::CaptureStderr();
    // With the backslashes turned round this is /dev/null, a device that exists and can be read,
    // so only its type can be the reason to refuse.
    EXPECT_EQ(CreateFileA("\\dev\\null", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a regular file"), std::string::npos);
    testing::internal::CaptureStderr();
    folder.Write("Folder/inside.txt", "x");
    EXPECT_EQ(OpenForReading("Folder"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a folder is refused without a word";
}

// The flushes are the system's: a file's when its buffers are flushed, its folder's after a rename
// written through, and nothing else.
TEST_F(FilesTest, FlushesReachTheSystemForTheFileAndForTheFolderOfARenameWrittenThrough)
{
    folder.Write("Save/ruma.sav", "old");
    FileCallHookScope hook;
    const HANDLE file = OpenForWriting("Save\\ruma.sav.tmp", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteText(file, "new");
    // Creating and writing alone must not flush.
    ASSERT_EQ(hook.Count(FileCall::kFileFlush), 0);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    // Counted after CloseHandle, so a flush made by closing would show as a second one. It also
    // makes sure there is an entry for the lookup below.
    ASSERT_EQ(hook.Count(FileCall::kFileFlush), 1);
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(hook.IndexOf(FileCall::kFileFlush))].diskPath,
              (folder.Path() / "Save" / "ruma.sav.tmp").string());

    EXPECT_TRUE(MoveFileExA(At("Save\\ruma.sav.tmp").c_str(), At("Save\\ruma.sav").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(hook.Count(FileCall::kFolderFlush), 0) << "a rename not written through";
    folder.Write("Save/ruma.sav.tmp", "newer");
    EXPECT_TRUE(MoveFileExA(At("Save\\ruma.sav.tmp").c_str(), At("Save\\ruma.sav").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    // The earlier move had no MOVEFILE_WRITE_THROUGH and added nothing, so this single flush
    // belongs to the second move.
    ASSERT_EQ(hook.Count(FileCall::kFolderFlush), 1);
    const int rename = hook.IndexOf(FileCall::kRename, hook.IndexOf(FileCall::kRename));
    const int folderFlush = hook.IndexOf(FileCall::kFolderFlush);
    // The order matters: a folder flushed before the rename would not have the new name on disk
    // yet.
    EXPECT_LT(rename, folderFlush) << "the folder is flushed after the rename";
    EXPECT_EQ(hook.calls[static_cast<std::size_t>(folderFlush)].diskPath, (folder.Path() / "Save").string());
    EXPECT_EQ(folder.Read("Save/ruma.sav"), "newer");
}

// One row of the table: the system call made to fail, the errno it fails with, and the
// GetLastError code and description expected from that.
struct FailedCall {
    FileCall call;
    int error;
    DWORD code;
    const char* words;
};

// Each writing call that fails says why, in a code and in words.
TEST_F(FilesTest, AFailedCallSaysWhy)
{
    const FailedCall cases[] = {
        {FileCall::kCreate, EROFS, ERROR_WRITE_PROTECT, "the folder is read-only"},
        {FileCall::kCreate, EACCES, ERROR_ACCESS_DENIED, "no permission"},
        {FileCall::kWrite, ENOSPC, ERROR_DISK_FULL, "the disk is full"},
        {FileCall::kWrite, EDQUOT, ERROR_DISK_QUOTA_EXCEEDED, "the disk quota is used up"},
        {FileCall::kFileFlush, EIO, ERROR_IO_DEVICE, "the disk could not be read or written"},
        {FileCall::kRename, EXDEV, ERROR_NOT_SAME_DEVICE, "the two places are on different disks"},
        {FileCall::kRename, EISDIR, ERROR_DIRECTORY_NOT_SUPPORTED, "a folder is in the file's place"},
    };
    // Each case runs the same chain of create, write, flush, close and rename with one link
    // broken. Once done is false the later steps are skipped, so the last error is still that of
    // the broken link.
    for (const FailedCall& test : cases) {
        folder.Write("target", "old");
        FileCallHookScope hook;
        hook.Fail(test.call, test.error);
        // Clears the code left by the case before, which could otherwise pass for this one's.
        SetLastError(ERROR_SUCCESS);
        const HANDLE file = OpenForWriting("written", CREATE_ALWAYS);
        bool done = file != INVALID_HANDLE_VALUE;
        DWORD moved = 0;
        done = done && WriteFile(file, "x", 1, &moved, nullptr) != FALSE;
        done = done && FlushFileBuffers(file) != FALSE;
        // Runs even when the create failed and the handle is invalid. The check below then also
        // requires that this call leaves the earlier error code in place.
        CloseHandle(file);
        done = done && MoveFileExA(At("written").c_str(), At("target").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        EXPECT_FALSE(done) << test.words;
        EXPECT_EQ(GetLastError(), test.code) << test.words;
        EXPECT_STREQ(DescribeFileError(GetLastError()), test.words);
        // Whichever step fails, the old file must survive: the new content reaches it only through
        // the final rename.
        EXPECT_EQ(folder.Read("target"), "old") << test.words;
        // Lets the next case start without the file. If the create failed there is nothing to
        // remove, and remove then just returns false.
        std::filesystem::remove(folder.Path() / "written");
    }
    // No failure is injected from here on; the errors come from the real file system. A missing
    // parent folder gives the same code as a missing file.
    EXPECT_EQ(OpenForWriting("missing\\file", CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "what the system says comes through too";
    EXPECT_FALSE(DeleteFileA(At("missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The rename is done when only its folder cannot be flushed: the new file is in place, and
// standard error says that a power cut could still undo it.
TEST_F(FilesTest, ARenameWhoseFolderCannotBeFlushedIsReportedDone)
{
    folder.Write("Save/ruma.sav", "old");
    folder.Write("Save/ruma.sav.tmp", "new");
    FileCallHookScope hook;
    // Only the folder flush fails; the rename before it goes through, so reporting failure would
    // wrongly tell the caller that the old file is still there.
    hook.Fail(FileCall::kFolderFlush, EIO);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MoveFileExA(At("Save\\ruma.sav.tmp").c_str(), At("Save\\ruma.sav").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder.Read("Save/ruma.sav"), "new");
    // All of standard error is compared, so any further message would fail the test as well. The
    // path is the one on disk, and the words in brackets are those the table above expects for
    // EIO.
    EXPECT_EQ(err, "caldrevin: \"" + (folder.Path() / "Save" / "ruma.sav").string() +
                       "\" is in place, but its folder could not be flushed (the disk could not be read or written): a "
                       "power cut now could still undo it\n");
}

}  // namespace
