// Files of a downloaded Data folder that must not be read as they stand: links that lead out of
// it, files that are no regular files, and files too large to read whole.

#include "compat/win32/Win32Module.h"
#include "platform/DataBuffer.h"
#include "platform/DataPath.h"
#include "platform/DiskFile.h"
#include "platform/DiskPaths.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"
#include "platform/Xml.h"
#include "tests/support/HangGuard.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

namespace fs = std::filesystem;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A program folder whose "Data" is a real folder, or a link to one elsewhere (as an installed
// package may make it); the global file system over it.
class DataFolderFilesTest : public testing::Test {
protected:
    explicit DataFolderFilesTest(const bool dataIsALink = false)
        : dataFolder((dataIsALink ? elsewhere.Path() : program.Path()) / "Data")
    {
        fs::create_directories(dataFolder);
        if (dataIsALink) {
            fs::create_directory_symlink(dataFolder, program.Path() / "Data");
        }
        SetModuleFolderForTesting(program.Path().c_str());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
    }
    ~DataFolderFilesTest() override
    {
        g_fileSystem = nullptr;
        fileSystem.reset();
        SetModuleFolderForTesting(nullptr);
    }

    // A file below Data ('/'-separated), its folders made.
    fs::path InData(const std::string& relative) const
    {
        const fs::path file = dataFolder / relative;
        fs::create_directories(file.parent_path());
        return file;
    }

    fs::path WriteInData(const std::string& relative, const std::string& bytes) const
    {
        const fs::path file = InData(relative);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static bool Opens(const char* const path)
    {
        FileHandle file;
        return file.Open(path);
    }

    // The base path and the name, as movies are opened from disk.
    std::string OnDisk(const std::string& name) const
    {
        char base[kPathFieldSize];
        fileSystem->GetBasePath(base);
        return std::string(base) + name;
    }

    TempFolder program;
    TempFolder elsewhere;
    TempFolder outside;
    fs::path dataFolder;
    std::unique_ptr<FileSystem> fileSystem;
};

TEST_F(DataFolderFilesTest, ALinkThatLeadsOutOfDataIsRefusedAndSaidOnce)
{
    const fs::path secret = outside.Write("secret.kmv", "outside");
    fs::create_symlink(secret, InData("System/Intro/kzl.kmv"));
    fs::create_directory_symlink(outside.Path(), InData("level_00"));
    outside.Write("scene.xml", "<scene/>");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(Opens("System\\Intro\\kzl.kmv"));
    DiskFile movie;
    EXPECT_FALSE(movie.Open(OnDisk("System\\Intro\\kzl.kmv").c_str(), kModeRead)) << "movies are read from disk";
    EXPECT_FALSE(Opens("level_00\\scene.xml")) << "a linked folder leads out too";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(said, "leads out of the data folder"), 3u) << said;
    EXPECT_EQ(Occurrences(said, "\n"), 3u) << said;
    EXPECT_NE(said.find(secret.string()), std::string::npos) << said;
}

TEST_F(DataFolderFilesTest, LinksThatStayInsideDataAreFollowed)
{
    const fs::path real = WriteInData("System/real.xml", "<inside/>");
    fs::create_symlink("real.xml", InData("System/relative.xml"));
    fs::create_symlink(real, InData("System/absolute.xml"));
    fs::create_directory_symlink(dataFolder / "System", InData("level_00/System"));
    EXPECT_TRUE(Opens("System\\relative.xml"));
    EXPECT_TRUE(Opens("System\\absolute.xml"));
    EXPECT_TRUE(Opens("level_00\\System\\real.xml"));
}

TEST_F(DataFolderFilesTest, APackageLinkedFromOutsideIsNotMounted)
{
    const fs::path package = outside.Path() / "system.kfl";
    WritePackage(outside, "system.kfl", PackageImageOf("system", {{"a.xml", "<a/>"}}));
    fs::create_symlink(package, InData("System/system.kfl"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fileSystem->Mount("System\\system.kfl"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("leads out of the data folder"), std::string::npos);
}

class LinkedDataFolderTest : public DataFolderFilesTest {
protected:
    LinkedDataFolderTest() : DataFolderFilesTest(true) {}
};

TEST_F(LinkedDataFolderTest, ADataFolderThatIsALinkIsReadThroughIt)
{
    ASSERT_TRUE(fs::is_symlink(program.Path() / "Data"));
    WriteInData("languages.xml", "<languages/>");
    fs::create_symlink("languages.xml", InData("alias.xml"));
    EXPECT_TRUE(Opens("languages.xml"));
    EXPECT_TRUE(Opens("alias.xml"));
    DiskFile file;
    EXPECT_TRUE(file.Open(OnDisk("languages.xml").c_str(), kModeRead));

    fs::create_symlink(outside.Write("x.xml", "<x/>"), InData("x.xml"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Opens("x.xml"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("leads out of the data folder"), std::string::npos);
}

// Runs the open on a thread of its own, late on a loaded machine: a FIFO that blocks it a minute
// is opened for writing from here, so that the test ends either way.
TEST_F(DataFolderFilesTest, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const fs::path fifo = InData("languages.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    std::future<bool> opened = std::async(std::launch::async, [] { return Opens("languages.xml"); });
    const bool returned = opened.wait_until(HangGuard().End()) == std::future_status::ready;
    if (!returned) {
        // Without waiting itself: an open that has not reached the FIFO yet leaves no reader.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    const bool result = opened.get();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(returned) << "the open waited for a writer";
    EXPECT_FALSE(result);
    EXPECT_NE(said.find("is not a regular file; refused"), std::string::npos) << said;
}

TEST_F(DataFolderFilesTest, AFileTooLargeToReadWholeIsRefusedBeforeItIsRead)
{
    const fs::path huge = WriteInData("languages.xml", "<languages/>");
    fs::resize_file(huge, static_cast<std::uintmax_t>(kLargestWholeFile) + 1);
    FileHandle file;
    ASSERT_TRUE(file.Open("languages.xml"));
    TiXmlDocument document;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadXml(file, document));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\"languages.xml\" holds 134217729 bytes, more than the 134217728"), std::string::npos)
        << said;
}

// The cap holds at its byte: a file of exactly the cap is read whole, one byte more is refused, and
// so is a file past 4 GiB whose size's low 32 bits alone would pass.
TEST_F(DataFolderFilesTest, TheWholeFileCapHoldsAtItsByteAndPastFourGiB)
{
    struct CapCase {
        std::uintmax_t size;
        const char* said;  // null when it is read
    };
    const CapCase cases[] = {
        {kLargestWholeFile, nullptr},
        {std::uintmax_t{kLargestWholeFile} + 1, "\"languages.xml\" holds 134217729 bytes, more than the 134217728"},
        {(std::uintmax_t{1} << 32) + 77, "\"languages.xml\" holds 4294967373 bytes, more than the 134217728"},
    };
    for (const CapCase& test : cases) {
        fs::resize_file(WriteInData("languages.xml", "<languages/>"), test.size);
        FileHandle file;
        ASSERT_TRUE(file.Open("languages.xml"));
        EXPECT_EQ(file.GetFullSize(), test.size);
        DataBuffer bytes;
        testing::internal::CaptureStderr();
        const bool read = ReadWhole(file, file.Name(), bytes);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, test.said == nullptr) << test.size;
        if (test.said == nullptr) {
            EXPECT_EQ(bytes.Size(), test.size);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(bytes.Size(), 0u) << "nothing is read";
            EXPECT_NE(said.find(test.said), std::string::npos) << said;
        }
    }
}

// Messages name the files of Data as they lie on the disk; a name from data that leaves Data is
// shown as it stands, so that nothing outside is looked up (an outside "Fonts" folder would give
// its own spelling).
TEST_F(DataFolderFilesTest, MessagesLookUpOnlyNamesInsideData)
{
    WriteInData("System/Fonts/Font_3.kfn", "font");
    program.Write("Fonts/X.kfn", "outside");
    const std::string data = program.Path().string() + "/Data";
    EXPECT_EQ(DataFileDiskPath("system\\fonts\\font_3.kfn"), data + "/System/Fonts/Font_3.kfn");
    EXPECT_EQ(DataFileDiskPath("..\\fonts\\x.kfn"), data + "/../fonts/x.kfn");
    EXPECT_EQ(DataFileDiskPath("system\\..\\..\\fonts\\x.kfn"), data + "/system/../../fonts/x.kfn");
    EXPECT_EQ(DataFileDiskPath("\\fonts\\x.kfn"), "/fonts/x.kfn");
    EXPECT_EQ(DataFileDiskPath("c:\\fonts\\x.kfn"), "c:/fonts/x.kfn");
}

// A name from data reaches the terminal without its control characters.
TEST(DataNameMessageTest, ARefusedNameIsSaidWithItsControlsEscaped)
{
    char path[kPathFieldSize];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(JoinDataPath(path, "level_00", "Movie\\", "..\\..\\\x1b[2J\x1b]0;owned\x07.kmv", "intro.xml"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    EXPECT_NE(said.find("intro.xml: the name \"..\\..\\\\x1b[2J\\x1b]0;owned\\x07.kmv\" leaves the data folder"),
              std::string::npos)
        << said;
}

}  // namespace
