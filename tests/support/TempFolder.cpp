/*
 * Gives a test its own folder for as long as a TempFolder lives, with helpers to write and read
 * whole files in it. The constructor creates the folder and fixes the path that the other methods
 * build on.
 */
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "caldrevin-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path = buffer.data();
}

TempFolder::~TempFolder()
{
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::WindowsPath() const
{
    std::string windows = path.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

std::filesystem::path TempFolder::Write(const std::string_view relative, const std::string_view bytes) const
{
    const std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps the bytes unchanged, and an existing file is replaced. The stream closes
    // on return, which flushes it before the caller uses the path.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempFolder::Read(const std::string_view relative) const
{
    return ReadFileBytes(path / relative);
}

std::string ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that didn't open yields no characters, so the result is an empty string, just as for
    // an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
