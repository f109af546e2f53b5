// tool-libs: movie
// kmvtool: writes "KMV10" movies and reads them back through the engine's reader and decoder.
//   kmvtool make OUTPUT.kmv --fps N [--frames-per-chunk F] --audio TRACK.mp3 FRAME.bmp...
//       encodes the frames (no B-frames, the first a key frame) and appends the track
//   kmvtool info MOVIE.kmv            width, height, frame count, fps, frames per chunk, audio offset
//   kmvtool frames MOVIE.kmv FOLDER   every frame decoded into FOLDER/frame_NNNN.bmp

#include "compat/win32/Win32Path.h"
#include "graphics/BmpCodec.h"
#include "movie/KmvFormat.h"
#include "movie/VideoDecoder.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"

#include <xvid.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Used for every frame. In MPEG-4 a lower quantizer means finer detail and larger frames.
constexpr int kQuantizer = 3;
constexpr int kKeyIntervalSeconds = 10;
// Caps the rate used for the key frame interval. At 25 fps the interval is 25 * 10 = 250 frames,
// and at 120 fps it is 100 * 10 = 1000 frames, not 1200.
constexpr int kMaxKeyIntervalFps = 100;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kmvtool: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kmvtool make OUTPUT.kmv --fps N [--frames-per-chunk F] --audio TRACK.mp3 FRAME.bmp...\n"
                 "       kmvtool info MOVIE.kmv\n"
                 "       kmvtool frames MOVIE.kmv FOLDER\n");
    return 1;
}

bool ReadWholeFile(const fs::path& path, std::vector<u8>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Replaces an existing file. If the open fails, the stream is already in a failed state, the write
// does nothing and the result is false.
bool WriteWholeFile(const fs::path& path, const u8* const bytes, const std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// The whole text must be a number, so "25fps", "0", "-5" and values too large for 32 bits all
// fail. The value may have been overwritten even then, so callers must stop on false.
bool ParsePositive(const std::string_view text, i32& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 1;
}

bool LoadBmp(const fs::path& path, Bitmap& bitmap)
{
    std::vector<u8> bytes;
    // Both size limits are tested before the cast to 32 bits below.
    if (!ReadWholeFile(path, bytes) || bytes.empty() || bytes.size() > UINT32_MAX) {
        return false;
    }
    DataBuffer buffer;
    if (!buffer.Resize(static_cast<u32>(bytes.size()))) {
        return false;
    }
    // The codec decodes from a DataBuffer, so the bytes are copied over from the vector.
    std::copy(bytes.begin(), bytes.end(), buffer.Data());
    return BmpCodec().Decode(buffer, bitmap);
}

bool SaveBmp(const fs::path& path, const Bitmap& bitmap)
{
    DataBuffer buffer;
    return BmpCodec().Encode(buffer, bitmap) && WriteWholeFile(path, buffer.Data(), buffer.Size());
}

// xvidcore's encoder for one frame size: fixed quantizer, no B-frames.
class FrameEncoder {
public:
    // The object owns the xvidcore handle and destroys it once. A copy would destroy the same
    // handle a second time.
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;
    ~FrameEncoder()
    {
        if (handle != nullptr) {
            xvid_encore(handle, XVID_ENC_DESTROY, nullptr, nullptr);
        }
    }

    // The only way to get an encoder. It returns null when xvidcore refuses the settings, so a
    // FrameEncoder that exists has a usable handle.
    static std::unique_ptr<FrameEncoder> Create(const i32 width, const i32 height, const i32 fps)
    {
        xvid_gbl_init_t init {};
        init.version = XVID_VERSION;
        // The library must be initialized before an encoder is created. The version fields tell it
        // which structure layout the caller was built with.
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
        xvid_enc_create_t create {};
        create.version = XVID_VERSION;
        create.width = width;
        create.height = height;
        create.max_bframes = 0;
        // Increment over base is the duration of one frame, here 1/fps of a second.
        create.fincr = 1;
        create.fbase = fps;
        create.max_key_interval = std::min(fps, kMaxKeyIntervalFps) * kKeyIntervalSeconds;
        if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || create.handle == nullptr) {
            return nullptr;
        }
        // The handle gets its owner before the buffer is allocated, so it is released even if the
        // resize throws.
        auto encoder = std::unique_ptr<FrameEncoder>(new FrameEncoder(create.handle));
        // Room for one coded frame: six bytes per pixel, twice the raw 24-bit picture, plus 4096.
        // For 640 x 480 that is 1843200 + 4096 = 1847296 bytes.
        encoder->output.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 6 + 4096);
        return encoder;
    }

    // Codes one picture and must be called in display order, since a frame that isn't a key frame
    // is coded as a difference from earlier ones. The picture must have the size given to Create.
    bool Encode(Bitmap& picture, const bool keyFrame, std::vector<u8>& coded)
    {
        xvid_enc_frame_t frame {};
        frame.version = XVID_VERSION;
        frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V | XVID_VOP_HQACPRED;
        frame.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16;
        // Packed 24-bit pixels in blue, green, red order take one plane, so only the first plane
        // and stride are set.
        frame.input.csp = XVID_CSP_BGR;
        frame.input.plane[0] = picture.Pixels();
        frame.input.stride[0] = picture.Pitch();
        // A key frame is forced on request. Otherwise xvidcore picks the type itself and puts in a
        // key frame at the latest after the interval set in Create.
        frame.type = keyFrame ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
        frame.quant = kQuantizer;
        frame.bitstream = output.data();
        frame.length = static_cast<int>(output.size());
        const int written = xvid_encore(handle, XVID_ENC_ENCODE, &frame, nullptr);
        // A negative result is an error. Zero means no output, which would be normal only if
        // frames were held back for B-frames, and those are switched off.
        if (written <= 0) {
            return false;
        }
        // The output buffer is reused for the next frame, so the coded bytes are copied out.
        coded.assign(output.begin(), output.begin() + written);
        return true;
    }

private:
    explicit FrameEncoder(void* const encoderHandle) : handle(encoderHandle) {}

    void* handle = nullptr;
    std::vector<u8> output;
};

// Zero in the two numbers means "not given", which works because ParsePositive never accepts a
// zero.
struct MakeOptions {
    fs::path output;
    fs::path audio;
    i32 fps = 0;
    i32 framesPerChunk = 0;
    std::vector<fs::path> frames;
};

// Options and frames may be mixed in any order after the output path. Frames keep their order on
// the command line, which becomes their order in the movie, and a repeated option replaces the
// earlier value.
bool ParseMake(const int argc, char** const argv, MakeOptions& options, std::string& error)
{
    if (argc < 3) {
        error = "make needs an output file";
        return false;
    }
    options.output = argv[2];
    for (int index = 3; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // An option that comes last has no value to take. It then matches none of the three
        // branches below and is reported as incomplete instead of reading past the arguments.
        const bool hasValue = index + 1 < argc;
        if (argument == "--fps" && hasValue) {
            if (!ParsePositive(argv[++index], options.fps)) {
                error = "--fps needs a whole number of at least 1";
                return false;
            }
        } else if (argument == "--frames-per-chunk" && hasValue) {
            if (!ParsePositive(argv[++index], options.framesPerChunk)) {
                error = "--frames-per-chunk needs a whole number of at least 1";
                return false;
            }
        } else if (argument == "--audio" && hasValue) {
            options.audio = argv[++index];
        } else if (argument.starts_with("--")) {
            error = "unknown or incomplete option " + std::string(argument);
            return false;
        } else {
            options.frames.emplace_back(argument);
        }
    }
    if (options.fps == 0 || options.audio.empty() || options.frames.empty()) {
        error = "make needs --fps, --audio and at least one frame";
        return false;
    }
    if (options.framesPerChunk == 0) {
        // Without the option a chunk holds one second: at 25 fps, 60 frames fill chunks of 25, 25
        // and 10.
        options.framesPerChunk = options.fps;
    }
    return true;
}

// The engine opens files by their Windows-form names in the data's code page.
bool OpenForReading(const fs::path& path, DiskFile& file)
{
    std::string name;
    return Utf8ToCp1250(path.string(), name) && file.Open(name.c_str(), kModeRead);
}

// Walks every chunk and frame record of a written movie with the engine's reader.
bool CheckMovie(const fs::path& path, std::string& error)
{
    DiskFile file;
    KmvHeader header;
    if (!OpenForReading(path, file) || !ReadKmvHeader(file, header)) {
        error = "the written movie does not read back";
        return false;
    }
    std::vector<u8> chunk(kMovieChunkBufferSize);
    // Counts over the whole movie, while the inner loop counts within a chunk. Both limits are
    // needed there because the last chunk may hold fewer frames. This walk checks the structure
    // only and decodes no picture.
    i32 frame = 0;
    while (frame < header.frameCount) {
        u32 chunkSize = 0;
        if (!ReadKmvChunk(file, header.audioOffset, chunk.data(), kMovieChunkBufferSize, chunkSize)) {
            error = "a chunk of the written movie does not read back";
            return false;
        }
        // Record offsets start again at zero in each chunk, and every record gives the offset of
        // the next.
        u32 offset = 0;
        for (i32 inChunk = 0; inChunk < header.framesPerChunk && frame < header.frameCount; ++inChunk, ++frame) {
            KmvFrameRecord record;
            if (!ReadKmvFrameRecord(chunk.data(), chunkSize, offset, record)) {
                error = "frame " + std::to_string(frame) + " of the written movie does not read back";
                return false;
            }
            offset = record.next;
        }
    }
    return true;
}

// Everything is coded and assembled in memory before the output is opened, so a bad frame or track
// leaves an existing movie untouched. The written file is then read back from disk.
int Make(const int argc, char** const argv)
{
    MakeOptions options;
    std::string error;
    if (!ParseMake(argc, argv, options, error)) {
        std::fprintf(stderr, "kmvtool: %s\n", error.c_str());
        return Usage();
    }
    std::vector<u8> track;
    // The track is read first, so a wrong path fails before the slow encoding starts.
    if (!ReadWholeFile(options.audio, track) || track.empty()) {
        return Fail("cannot read the sound track " + options.audio.string());
    }
    std::vector<std::vector<u8>> coded(options.frames.size());
    std::unique_ptr<FrameEncoder> encoder;
    i32 width = 0;
    i32 height = 0;
    for (std::size_t index = 0; index < options.frames.size(); ++index) {
        Bitmap picture;
        if (!LoadBmp(options.frames[index], picture)) {
            return Fail("cannot read the 24-bit BMP " + options.frames[index].string());
        }
        // The first picture sets the size of the movie, so the encoder can only be made once that
        // picture is loaded. Later pictures must match it.
        if (encoder == nullptr) {
            width = picture.Width();
            height = picture.Height();
            encoder = FrameEncoder::Create(width, height, options.fps);
            if (encoder == nullptr) {
                return Fail("xvidcore refuses an encoder for " + std::to_string(width) + " x " + std::to_string(height));
            }
        } else if (picture.Width() != width || picture.Height() != height) {
            return Fail(options.frames[index].string() + " is not " + std::to_string(width) + " x " +
                        std::to_string(height) + " like the first frame");
        }
        // Frame 0 has nothing before it to refer to, so it must be a key frame.
        if (!encoder->Encode(picture, index == 0, coded[index])) {
            return Fail("xvidcore cannot encode " + options.frames[index].string());
        }
    }
    std::vector<u8> movie;
    if (!BuildKmvMovie(width, height, options.fps, options.framesPerChunk, coded, track, movie, error)) {
        return Fail(error);
    }
    if (!WriteWholeFile(options.output, movie.data(), movie.size())) {
        return Fail("cannot write " + options.output.string());
    }
    if (!CheckMovie(options.output, error)) {
        return Fail(error);
    }
    return 0;
}

// On success the header is filled and the file is ready for ReadKmvChunk, which Frames then calls
// chunk by chunk without any seek of its own.
bool OpenMovie(const char* const path, DiskFile& file, KmvHeader& header)
{
    return OpenForReading(path, file) && ReadKmvHeader(file, header);
}

int Info(const char* const path)
{
    DiskFile file;
    KmvHeader header;
    if (!OpenMovie(path, file, header)) {
        return Fail(std::string(path) + " is not a readable KMV10 movie");
    }
    std::printf("width %d\nheight %d\nframes %d\nfps %d\nframes per chunk %d\naudio offset %u\n", header.width,
                header.height, header.frameCount, header.fps, header.framesPerChunk, header.audioOffset);
    return 0;
}

int Frames(const char* const path, const fs::path& folder)
{
    DiskFile file;
    KmvHeader header;
    if (!OpenMovie(path, file, header)) {
        return Fail(std::string(path) + " is not a readable KMV10 movie");
    }
    std::error_code created;
    fs::create_directories(folder, created);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    if (created) {
        return Fail("cannot make the folder " + folder.string());
    }
    VideoDecoder decoder;
    Bitmap picture;
    // One decoder and one picture serve the whole movie. Later frames build on earlier ones, so
    // each frame goes through the same decoder in order, with none skipped.
    if (!decoder.Create(header.width, header.height) || !picture.Create24(header.width, header.height)) {
        return Fail("no decoder for " + std::to_string(header.width) + " x " + std::to_string(header.height));
    }
    std::vector<u8> chunk(kMovieChunkBufferSize);
    i32 frame = 0;
    while (frame < header.frameCount) {
        u32 chunkSize = 0;
        if (!ReadKmvChunk(file, header.audioOffset, chunk.data(), kMovieChunkBufferSize, chunkSize)) {
            return Fail("the chunk holding frame " + std::to_string(frame) + " is broken");
        }
        u32 offset = 0;
        for (i32 inChunk = 0; inChunk < header.framesPerChunk && frame < header.frameCount; ++inChunk, ++frame) {
            KmvFrameRecord record;
            if (!ReadKmvFrameRecord(chunk.data(), chunkSize, offset, record)) {
                return Fail("frame " + std::to_string(frame) + " does not fit its chunk");
            }
            offset = record.next;
            if (!decoder.Decode(record.bytes, record.size, picture)) {
                return Fail("frame " + std::to_string(frame) + " does not decode");
            }
            char name[32] = {};
            // Four digits are a minimum: frame 7 gives "frame_0007.bmp" and frame 12345 gives
            // "frame_12345.bmp". Even ten digits need only 21 of the 32 bytes, counting the final
            // zero.
            std::snprintf(name, sizeof(name), "frame_%04d.bmp", frame);
            // Pictures are saved as they are decoded, so when a later frame fails, the earlier
            // ones stay in the folder.
            if (!SaveBmp(folder / name, picture)) {
                return Fail("cannot write " + (folder / name).string());
            }
        }
    }
    return 0;
}

} // namespace

int main(const int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::string_view command = argv[1];
    // Needs no argument count here, because ParseMake checks its own and reports what is missing.
    if (command == "make") {
        return Make(argc, argv);
    }
    if (command == "info" && argc == 3) {
        return Info(argv[2]);
    }
    if (command == "frames" && argc == 4) {
        return Frames(argv[2], argv[3]);
    }
    return Usage();
}
