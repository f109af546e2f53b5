// The notebook's note text files on any bytes, read by path as the notebook screen reads them.
#include "fuzz/FuzzDataFolder.h"
#include "screens/NoteText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    static FuzzDataFolder folder;
    folder.Write("Level_00/note_en.srt", data, size);
    ReadNoteFile("Level_00\\note_en.srt");
    return 0;
}
