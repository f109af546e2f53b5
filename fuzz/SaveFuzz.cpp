// "SAV1" saves: the whole record with its thumbnail, as the load screen and the loader read it.
#include "fuzz/FuzzHarness.h"
#include "game/SaveFile.h"
#include "game/SaveGameRecord.h"
#include "platform/Bitmap.h"
#include "tests/platform/files/StringStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    SaveGameRecord record;
    SaveFault fault;
    ReadSaveGame(stream, record, fault);
    Bitmap thumbnail;
    DecodeThumbnail(record.header.thumbnailJpeg, thumbnail);
    return 0;
}
