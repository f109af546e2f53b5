// tool-libs: scene game movie
// fuzzcases: writes the fuzz seeds no other tool writes, and the reproducers of oversized inputs.
//   fuzzcases FOLDER MOVIE.kmv
//     save.sav                  a save of an empty level with a 150 x 75 thumbnail
//     save_thumbnail_huge.sav   the same whose thumbnail declares 16000 x 16000
//     picture.jpg               a 64 x 48 JPEG
//     movie_huge.kmv            a movie header declaring 16384 x 16384
//     movie_other_size.kmv      MOVIE with a 16 x 16 header over its frames of their own size
//     settings_too_large.ini    a settings file one byte larger than a profile file may be
//     settings_at_the_bound.ini a settings file as large as a profile file may be, most of it a comment
//     sound_*.mp1 .mp2 .mp3 .wav silent frames of each version and layer as sound files hold them:
//                               behind an ID3v2 tag, before ID3v1 and APEv2 tags, behind a tag that
//                               runs past the end, in RIFF files with an odd-sized chunk (padded or not)
//     picture_past_bound.jpg    a grey JPEG of 8193 x 8192 in 256 KiB, one column past the picture bound
//     picture_past_bound.kim    the same as a KIM10 image of grey JPEG tiles
//     tiles_past_tiling.kim     a 16 x 8 KIM10 image whose second tile, outside the tiling, is 16 x 8
//     frame_past_bound.kan      an 8 x 8 KAN10 animation whose frame declares 16384 x 16384
// A failure is reported on standard error and the exit status is 1.
#include "compat/win32/Win32Profile.h"
#include "game/GlobalsTable.h"
#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveGameRecord.h"
#include "graphics/JpegCodec.h"
#include "movie/KmvFormat.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"
#include "platform/Text.h"
#include "scene/SceneSaveState.h"
#include "scene/VariableTable.h"
#include "tools/common/FlatPictures.h"
#include "tools/common/JpegDeclaredSize.h"
#include "tools/common/SoundHeads.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A picture with something in it for the encoder.
Bitmap Gradient(const i32 width, const i32 height)
{
    Bitmap picture(width, height, 24);
    for (i32 y = 0; y < height; ++y) {
        u8* const row = picture.Pixels() + static_cast<std::size_t>(y) * picture.Pitch();
        for (i32 x = 0; x < width; ++x) {
            row[3 * x] = static_cast<u8>(x * 4);
            row[3 * x + 1] = static_cast<u8>(y * 4);
            row[3 * x + 2] = static_cast<u8>((x + y) * 2);
        }
    }
    return picture;
}

bool WriteBytes(const std::string& path, const std::vector<u8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool ReadBytes(const std::string& path, std::vector<u8>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

bool WriteSave(const std::string& path)
{
    DiskFile file;
    if (!file.Open(path.c_str(), kModeWriteCreate)) {
        return false;
    }
    SceneSaveState scene;
    CopyBounded(scene.currentName, "n1");
    ItemTable items;
    return WriteSaveHeaderRecord(file, "level_00", "scene_01", SaveDate{2007, 3, 14, 9, 5},
                                 Gradient(150, 75)) &&
           items.Save(file) && NarrationTable().Save(file) && VariableTable().Save(file) &&
           GlobalsTable().Save(file) && Notebook().Save(file) && Phone().Save(file) &&
           WriteSceneSaveState(file, scene);
}

// The save's thumbnail is its first JPEG; its frame header is rewritten in place.
bool WriteHugeThumbnailSave(const std::string& from, const std::string& to)
{
    std::vector<u8> save;
    if (!ReadBytes(from, save)) {
        return false;
    }
    for (std::size_t at = 0; at + 1 < save.size(); ++at) {
        if (save[at] == 0xFF && save[at + 1] == 0xD8) {
            std::vector<u8> jpeg(save.begin() + static_cast<std::ptrdiff_t>(at), save.end());
            if (!SetDeclaredJpegSize(jpeg, 16000, 16000)) {
                return false;
            }
            std::copy(jpeg.begin(), jpeg.end(), save.begin() + static_cast<std::ptrdiff_t>(at));
            return WriteBytes(to, save);
        }
    }
    return false;
}

bool WriteJpeg(const std::string& path)
{
    DataBuffer jpeg;
    if (!JpegCodec().Encode(jpeg, Gradient(64, 48))) {
        return false;
    }
    return WriteBytes(path, std::vector<u8>(jpeg.Data(), jpeg.Data() + jpeg.Size()));
}

void StoreSize(std::vector<u8>& movie, const u16 width, const u16 height)
{
    movie[5] = static_cast<u8>(width);
    movie[6] = static_cast<u8>(width >> 8);
    movie[7] = static_cast<u8>(height);
    movie[8] = static_cast<u8>(height >> 8);
}

bool WriteHugeMovie(const std::string& path)
{
    const std::vector<std::vector<u8>> frames(2, std::vector<u8>(64, 0));
    const std::vector<u8> track(64, 0);
    std::vector<u8> movie;
    std::string error;
    if (!BuildKmvMovie(16, 16, 25, 1, frames, track, movie, error)) {
        std::fprintf(stderr, "fuzzcases: %s\n", error.c_str());
        return false;
    }
    StoreSize(movie, 16384, 16384);
    return WriteBytes(path, movie);
}

bool WriteOtherSizeMovie(const std::string& from, const std::string& path)
{
    std::vector<u8> movie;
    if (!ReadBytes(from, movie) || movie.size() < kKmvHeaderSize) {
        return false;
    }
    StoreSize(movie, 16, 16);
    return WriteBytes(path, movie);
}

// Settings the reader would take, then a comment up to one byte past the bound.
bool WriteTooLargeSettings(const std::string& path)
{
    const std::string head = "[Display]\r\nFullScr=false\r\n;";
    std::vector<u8> bytes(head.begin(), head.end());
    bytes.resize(kLargestProfileFile + 1, 'x');
    return WriteBytes(path, bytes);
}

// The game's keys added at the end would take it past the bound.
bool WriteSettingsAtTheBound(const std::string& path)
{
    const std::string head = "[Display]\r\nFullScr=false\r\n[SOUND]\r\nMusic=11\r\n;";
    std::vector<u8> bytes(head.begin(), head.end());
    bytes.resize(kLargestProfileFile - 2, 'x');
    bytes.push_back('\r');
    bytes.push_back('\n');
    return WriteBytes(path, bytes);
}

std::vector<u8> Joined(std::vector<u8> head, const std::vector<u8>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

bool WriteSounds(const std::string& folder)
{
    using sound_heads::FrameVersion;
    const std::vector<u8> mpeg2 = sound_heads::SilentFrames({FrameVersion::kMpeg2, 3, 32, 22050, true}, 6);
    const std::vector<u8> mpeg25 = sound_heads::SilentFrames({FrameVersion::kMpeg25, 3, 16, 8000}, 6);
    const std::vector<u8> layer2 = sound_heads::SilentFrames({FrameVersion::kMpeg1, 2, 192, 48000}, 4);
    const std::vector<u8> layer1 = sound_heads::SilentFrames({FrameVersion::kMpeg2, 1, 64, 16000, true, true}, 6);
    const std::vector<u8> single = sound_heads::SilentFrames({FrameVersion::kMpeg1, 3, 128, 44100}, 1);
    std::vector<u8> pastTheEnd = {'I', 'D', '3', 3, 0, 0};
    sound_heads::PutSyncsafe(pastTheEnd, 5000);
    sound_heads::Bytes list;
    sound_heads::PutText(list, "INFOISFT");
    list.resize(17, 'x');
    const std::vector<sound_heads::RiffChunk> chunks = {{"fmt ", sound_heads::Bytes(16, 0)}, {"LIST", list}};
    return WriteBytes(folder + "/sound_mpeg2_tagged.mp3", Joined(sound_heads::CoverTag(8192, false), mpeg2)) &&
           WriteBytes(folder + "/sound_mpeg25_id3v1.mp3", Joined(mpeg25, sound_heads::Id3v1Tag())) &&
           WriteBytes(folder + "/sound_layer2_ape.mp2", Joined(layer2, sound_heads::ApeTag(true))) &&
           WriteBytes(folder + "/sound_layer1_crc.mp1", layer1) &&
           WriteBytes(folder + "/sound_single_id3v1.mp3", Joined(single, sound_heads::Id3v1Tag())) &&
           WriteBytes(folder + "/sound_tag_past_end.mp3", Joined(pastTheEnd, mpeg2)) &&
           WriteBytes(folder + "/sound_riff_padded.wav", sound_heads::RiffFile(chunks, layer2, true)) &&
           WriteBytes(folder + "/sound_riff_unpadded.wav", sound_heads::RiffFile(chunks, mpeg2, false));
}

bool WritePicturesPastTheBound(const std::string& folder)
{
    return WriteBytes(folder + "/picture_past_bound.jpg", FlatGreyJpeg(8193, 8192)) &&
           WriteBytes(folder + "/picture_past_bound.kim", FlatGreyKim(8193, 8192)) &&
           WriteBytes(folder + "/tiles_past_tiling.kim", KimOfGreyTiles(16, 8, 2, 1, 16, 8)) &&
           WriteBytes(folder + "/frame_past_bound.kan", OneFrameKan(8, 8, KimDeclaring(16384, 16384)));
}

}  // namespace

int main(const int argc, char** const argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzzcases FOLDER MOVIE.kmv\n");
        return 1;
    }
    const std::string folder = argv[1];
    const bool written = WriteSave(folder + "/save.sav") &&
                         WriteHugeThumbnailSave(folder + "/save.sav", folder + "/save_thumbnail_huge.sav") &&
                         WriteJpeg(folder + "/picture.jpg") && WriteHugeMovie(folder + "/movie_huge.kmv") &&
                         WriteOtherSizeMovie(argv[2], folder + "/movie_other_size.kmv") &&
                         WriteTooLargeSettings(folder + "/settings_too_large.ini") &&
                         WriteSettingsAtTheBound(folder + "/settings_at_the_bound.ini") && WriteSounds(folder) &&
                         WritePicturesPastTheBound(folder);
    if (!written) {
        std::fprintf(stderr, "fuzzcases: cannot write the cases into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
