/*
 * Moves whole files between disk and memory in binary mode, so no byte is translated on the way;
 * failure shows only in the returned bool.
 */
#include "tools/common/ToolFiles.h"

#include <fstream>
#include <iterator>

bool ReadFile(const std::string& path, std::vector<u8>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // ByteStream counts in u32, hence the limit.
    return !in.bad() && out.size() <= 0xFFFFFFFFu;
}

bool WriteFile(const std::string& path, const u8* bytes, const std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}
