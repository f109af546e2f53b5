// "SAV1" saves: the whole record with its thumbnail, as the load screen and the loader read it,
// its variables matched against a small table as the game matches them.
#include "fuzz/FuzzHarness.h"
#include "game/SaveFile.h"
#include "game/SaveGameRecord.h"
#include "platform/Bitmap.h"
#include "platform/Xml.h"
#include "scene/VariableTable.h"
#include "tests/platform/files/StringStream.h"

namespace {

const VariableTable& Variables()
{
    static VariableTable table;
    static const bool parsed = [] {
        TiXmlDocument document;
        document.Parse("<vars><var name=\"day\" def=\"1\"/><class name=\"map\"><var name=\"pier\"/></class>"
                       "<var name=\"DAY\"/></vars>");
        table.Parse(document.FirstChild());
        return true;
    }();
    static_cast<void>(parsed);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    SaveGameRecord record;
    SaveFault fault;
    SaveTargets targets;
    targets.variables = &Variables();
    ReadSaveGame(stream, record, fault, targets);
    Bitmap thumbnail;
    DecodeThumbnail(record.header.thumbnailJpeg, thumbnail);
    return 0;
}
