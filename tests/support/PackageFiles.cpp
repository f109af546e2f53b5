/*
 * Builds package images from in-memory file lists and writes them to a test's folder, handing back
 * the bytes written so that a test can compare or alter them.
 */
#include "tests/support/PackageFiles.h"

#include "tests/support/TempFolder.h"

#include <stdexcept>
#include <vector>

PackageImage PackageImageOf(const std::string_view rootName,
                            const std::initializer_list<std::pair<std::string_view, std::string_view>> files)
{
    PackageWriter writer(rootName);
    for (const auto& [path, bytes] : files) {
        // A file the writer refuses throws, so a bad fixture stops the test here instead of
        // yielding a package that lacks a file.
        if (!writer.AddFile(path, std::vector<u8>(bytes.begin(), bytes.end()))) {
            throw std::invalid_argument("package fixture: cannot add " + std::string(path));
        }
    }
    return writer.Build();
}

std::string WritePackage(const TempFolder& folder, const std::string_view relative, const PackageImage& image)
{
    const std::vector<u8> bytes = image.Serialize();
    const std::string text(bytes.begin(), bytes.end());
    folder.Write(relative, text);
    return text;
}
