// "KFL10" packages: the index as the file system mounts it, then every entry read whole.
#include "fuzz/FuzzHarness.h"
#include "platform/Package.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const std::string path = FuzzHarness::Get().WriteProgramFile("fuzz.kfl", data, size);
    Package package;
    if (!package.Load(path.c_str())) {
        return 0;
    }
    // Names are copied out first, so that entries are opened after the walk over the index has
    // ended, not from inside its callback.
    std::vector<std::string> paths;
    package.ForEachFile([&paths](const std::string_view name, const PackageFile&) { paths.emplace_back(name); });
    std::vector<u8> bytes(4096);
    for (const std::string& name : paths) {
        const std::unique_ptr<VfsPackedFile> entry = package.OpenFile(name.c_str());
        // An entry that could not be opened is skipped. Others are read in pieces of up to 4096
        // bytes until a read gives nothing, so 10000 bytes take at least three reads and a final
        // empty one.
        while (entry != nullptr && entry->Read(bytes.data(), static_cast<u32>(bytes.size())) > 0) {
        }
    }
    return 0;
}
