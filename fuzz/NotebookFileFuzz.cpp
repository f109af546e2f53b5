// The notebook's notes file and names file on any bytes: the input is split at its first zero
// byte into the two files.
#include "fuzz/FuzzDataFolder.h"
#include "game/Notebook.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    static FuzzDataFolder folder;
    const void* zero = std::memchr(data, 0, size);
    const std::size_t first = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
    folder.Write("Level_00/notebook.xml", data, first);
    const std::size_t rest = first < size ? size - first - 1 : 0;
    folder.Write("Level_00/notebook_en.xml", data + size - rest, rest);
    Notebook notebook;
    notebook.LoadFile();
    notebook.AddNote("a", 1, false);
    notebook.AddNoteForMovie("a.kmv", 1);
    return 0;
}
