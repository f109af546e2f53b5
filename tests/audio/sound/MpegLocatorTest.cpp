#include "audio/MpegLocator.h"

#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/DataPipe.h"
#include "audio/pipe/FilePipe.h"
#include "tests/audio/pipe/TestPipes.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace sound_test;

i32 FirstFrameOffset(const std::vector<u8>& bytes)
{
    BytesStream stream(bytes);
    FilePipe pipe;
    EXPECT_EQ(pipe.OpenStream(&stream), 0);
    return FindFirstFrame(pipe);
}

std::vector<u8> Join(std::initializer_list<std::vector<u8>> parts)
{
    std::vector<u8> joined;
    for (const std::vector<u8>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

Samples DecodeThroughLocator(MpegLocator& locator)
{
    DataPipe& decoder = locator.Decoder();
    Samples samples(static_cast<std::size_t>(decoder.Control(4, nullptr, 0)) / 2);
    samples.resize(decoder.Read(samples.data(), static_cast<u32>(samples.size() * 2)) / 2);
    return samples;
}

std::vector<u8> Zeros(const std::size_t count)
{
    return std::vector<u8>(count, 0);
}

std::vector<u8> Syncsafe(const u32 value)
{
    sound_heads::Bytes bytes;
    sound_heads::PutSyncsafe(bytes, value);
    return bytes;
}

using sound_heads::FrameKind;
using sound_heads::FrameVersion;

std::vector<u8> Frames(const FrameKind& kind, const int count)
{
    return sound_heads::SilentFrames(kind, count);
}

// The decoder's 16-bit output of bytes that begin with a frame, read to its end.
Samples DecodeFromTheFirstByte(const std::vector<u8>& bytes, i32& rate)
{
    BytesStream stream(bytes);
    FilePipe file;
    MpegAudioPipe decoder;
    bool stereo = false;
    rate = 0;
    if (file.OpenStream(&stream) != 0 || decoder.Open(&file, &rate, &stereo, 1, 0, 0) != 0) {
        return {};
    }
    Samples samples;
    std::vector<std::int16_t> piece(4096);
    for (u32 got = 1; got != 0;) {
        got = decoder.Read(piece.data(), static_cast<u32>(piece.size() * 2));
        samples.insert(samples.end(), piece.begin(), piece.begin() + got / 2);
    }
    return samples;
}

// The locator's output of bytes opened as a sound file, read to its end; empty when it finds none.
Samples DecodeAsASoundFile(const std::vector<u8>& bytes, i32& rate)
{
    BytesStream stream(bytes);
    MpegLocator locator;
    rate = 0;
    if (locator.OpenStream(stream) != kAudioOk) {
        return {};
    }
    rate = locator.GetRate();
    Samples samples;
    std::vector<std::int16_t> piece(4096);
    for (u32 got = 1; got != 0;) {
        got = locator.Decoder().Read(piece.data(), static_cast<u32>(piece.size() * 2));
        samples.insert(samples.end(), piece.begin(), piece.begin() + got / 2);
    }
    return samples;
}

// A pair is the first frame where its header is one the decoder takes and its frame ends where the
// data end or where a header of the same stream begins; an ID3v2 tag at the start is passed over.
TEST(FirstFrameTest, IsAHeaderWhoseFrameEndsAtTheEndOrBeforeAHeaderOfItsStream)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const std::size_t frameBytes = 1044;
    ASSERT_GE(sound.size(), 2 * frameBytes);
    const std::vector<u8> one(sound.begin(), sound.begin() + frameBytes);
    const std::vector<u8> two(sound.begin(), sound.begin() + 2 * frameBytes);
    // MPEG-1 layer III at 128 kbit/s: 417 bytes at 44100 Hz (stereo, and mono), 384 at 48000 Hz;
    // the MPEG-2 layer I form at 128 kbit/s and 22050 Hz: 276 bytes.
    const std::vector<u8> header44 = {0xFF, 0xFB, 0x90, 0x44};
    const std::vector<u8> mono44 = {0xFF, 0xFB, 0x90, 0xC4};
    const std::vector<u8> header48 = {0xFF, 0xFB, 0x94, 0x44};
    const std::vector<u8> layer1 = {0xFF, 0xF7, 0x80, 0x00};
    const std::vector<u8> badTag = {'I', 'D', '3', 4, 0, 0, 0x80, 0, 0, 0};
    // Headers of no tag, whose size would pass over the first frame.
    const std::vector<u8> version0xFF = {'I', 'D', '3', 0xFF, 0, 0, 0, 0, 0, 100};
    const std::vector<u8> revision0xFF = {'I', 'D', '3', 4, 0xFF, 0, 0, 0, 0, 100};
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        i32 offset;
    };
    const Case cases[] = {
        {"a stream", two, 0},
        {"a single frame that ends where the file ends", one, 0},
        {"a single frame cut short", std::vector<u8>(one.begin(), one.end() - 1), -1},
        {"a single frame and two bytes", Join({one, {0x00, 0x00}}), -1},
        {"0xFF before the stream", Join({{0xFF}, two}), 1},
        {"0xFF, 0, 0xFF before the stream", Join({{0xFF, 0x00, 0xFF}, two}), 3},
        {"pairs of no layer III frame before it", Join({{0xFF, 0xE3, 0xFF, 0xF3}, two}), 4},
        {"a sync of a refused bitrate and 100 zeros", Join({{0xFF, 0xFB, 0x00, 0x00}, Zeros(100), two}), 104},
        {"a header followed by no header", Join({header44, Zeros(500), two}), 504},
        {"a header followed by one of another rate", Join({header48, Zeros(380), two}), 384},
        {"a mono header followed by a stereo one", Join({mono44, Zeros(413), two}), 417},
        {"a layer I header followed by a layer III one", Join({layer1, Zeros(272), two}), 276},
        {"a layer I stream", Join({layer1, Zeros(272), layer1, Zeros(272)}), 0},
        {"a tag holding a stream", Join({sound_heads::TagHeader("ID3", two.size(), false), two, two}), 2098},
        {"a tag with its footer", Join({sound_heads::TagHeader("ID3", 100, true), Zeros(100),
                                        sound_heads::TagHeader("3DI", 100, true), two}), 120},
        {"a tag whose size is not syncsafe", Join({badTag, two}), 10},
        {"a tag of version 0xFF", Join({version0xFF, two}), 10},
        {"a tag of revision 0xFF", Join({revision0xFF, two}), 10},
        {"a tag longer than the file, read as no tag", Join({sound_heads::TagHeader("ID3", 1u << 27, false), two}), 10},
        {"a tag 5000 bytes longer than the file, read as no tag",
         Join({{'I', 'D', '3', 3, 0, 0}, Syncsafe(static_cast<u32>(two.size() + 5000)), two}), 10},
        {"0xFF and a byte of no sync", {0xFF, 0xFE, 0xFF}, -1},
        {"no 0xFF", {0xFB, 0xFA}, -1},
        {"nothing", {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstFrameOffset(c.bytes), c.offset) << c.what;
    }
}

// Where the three bytes find no first frame, a header of any version and layer that the decoder
// takes is the first frame when its frame ends the same way. A frame the three bytes find wins over
// an earlier frame of another kind: every file found before is found where it was.
TEST(FirstFrameTest, OfAnyKindIsTakenOnlyWhereTheThreeBytesFindNone)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const std::vector<u8> two(sound.begin(), sound.begin() + 2 * 1044);
    const FrameKind mpeg2{FrameVersion::kMpeg2, 3, 32, 22050, true};
    const FrameKind mpeg25{FrameVersion::kMpeg25, 3, 8, 8000, true};
    const FrameKind layer2{FrameVersion::kMpeg1, 2, 128, 44100};
    const FrameKind layer2Low{FrameVersion::kMpeg2, 2, 64, 24000};
    const FrameKind layer1{FrameVersion::kMpeg1, 1, 128, 44100};
    const FrameKind layer1Crc{FrameVersion::kMpeg2, 1, 128, 22050, true, true};
    const FrameKind layer2Of25{FrameVersion::kMpeg25, 2, 64, 11025};
    const std::size_t mpeg2Bytes = sound_heads::FrameBytes(mpeg2);
    ASSERT_EQ(mpeg2Bytes, 104u);
    // Random bytes holding a pair of MPEG-2 headers a frame apart.
    sound_heads::Bytes junk = sound_heads::RandomHead(70000);
    sound_heads::Place(junk, 30000, Frames(mpeg2, 2));
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        i32 offset;
    };
    const Case cases[] = {
        {"MPEG-2 layer III", Frames(mpeg2, 2), 0},
        {"MPEG 2.5 layer III", Frames(mpeg25, 2), 0},
        {"MPEG-1 layer II", Frames(layer2, 2), 0},
        {"MPEG-2 layer II", Frames(layer2Low, 2), 0},
        {"MPEG-1 layer I", Frames(layer1, 2), 0},
        {"MPEG-2 layer I with a CRC", Frames(layer1Crc, 2), 0},
        {"zeros before MPEG-2 layer III", Join({Zeros(300), Frames(mpeg2, 2)}), 300},
        {"a single MPEG-2 frame that ends where the file ends", Frames(mpeg2, 1), 0},
        {"a single MPEG-2 frame and two bytes", Join({Frames(mpeg2, 1), {0x00, 0x00}}), -1},
        {"a layer II header followed by a layer I one", Join({Frames(layer2, 1), Frames(layer1, 2)}), 417},
        {"MPEG 2.5 layer II, which the decoder refuses", Frames(layer2Of25, 3), -1},
        {"MPEG-2 frames before a stream of the three bytes", Join({Frames(mpeg2, 3), two}),
         static_cast<i32>(3 * mpeg2Bytes)},
        {"random bytes holding an MPEG-2 pair before such a stream", Join({junk, two}), 70000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstFrameOffset(c.bytes), c.offset) << c.what;
    }
}

// A frame that ends where the tags writers put at the end of a file begin is confirmed as one
// that ends where the file ends: an ID3v1 tag (the last 128 bytes, "TAG"), an APEv2 tag found by
// its footer, with or without its header, and both.
TEST(FirstFrameTest, AFrameEndingWhereTheTrailingTagsBeginIsConfirmed)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const std::vector<u8> one(sound.begin(), sound.begin() + 1044);
    const std::vector<u8> id3v1 = sound_heads::Id3v1Tag();
    ASSERT_EQ(id3v1.size(), 128u);
    const std::vector<u8> ape = sound_heads::ApeTag(true);
    const std::vector<u8> apeWithoutHeader = sound_heads::ApeTag(false);
    std::vector<u8> apeTooLong = apeWithoutHeader;
    apeTooLong[apeTooLong.size() - 32 + 14] = 0x01;
    const std::vector<u8> mpeg2 = Frames({FrameVersion::kMpeg2, 3, 32, 22050, true}, 1);
    const std::vector<u8> layer2 = Frames({FrameVersion::kMpeg1, 2, 192, 48000}, 1);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        i32 offset;
    };
    const Case cases[] = {
        {"a frame and an ID3v1 tag", Join({one, id3v1}), 0},
        {"a frame and an APEv2 tag", Join({one, ape}), 0},
        {"a frame and an APEv2 tag without its header", Join({one, apeWithoutHeader}), 0},
        {"a frame, an APEv2 tag and an ID3v1 tag", Join({one, ape, id3v1}), 0},
        {"an MPEG-2 frame and an ID3v1 tag", Join({mpeg2, id3v1}), 0},
        {"a layer II frame and an APEv2 tag", Join({layer2, ape}), 0},
        {"zeros, a frame and an ID3v1 tag", Join({Zeros(50), one, id3v1}), 50},
        {"a frame and 128 zeros", Join({one, Zeros(128)}), -1},
        {"a frame and an ID3v1 tag that is not last", Join({one, id3v1, {0x00}}), -1},
        {"a frame, a byte and an ID3v1 tag", Join({one, {0x00}, id3v1}), -1},
        {"a frame and an APEv2 tag of a size larger than the file", Join({one, apeTooLong}), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstFrameOffset(c.bytes), c.offset) << c.what;
    }
}

// MPEG-2 and MPEG 2.5 layer III at the rates of speech, layer I and layer II: loose, behind an
// ID3v2 tag or junk, before an ID3v1 tag, behind a tag whose size runs past the end, or in a RIFF
// file, each plays at its rate as the stream alone decodes.
TEST(MpegLocatorTest, SoundsOfEveryVersionAndLayerPlayAtTheirRateAsTheStreamAlone)
{
    struct Stream {
        const char* what;
        std::vector<u8> bytes;
        i32 rate;
    };
    const Stream streams[] = {
        {"MPEG-2 layer III at 22050 Hz", FixtureBytes("gen22s.mp3"), 22050},
        {"MPEG-2 layer III at 24000 Hz", FixtureBytes("gen24m.mp3"), 24000},
        {"MPEG-2 layer III at 16000 Hz", FixtureBytes("gen16s.mp3"), 16000},
        {"MPEG 2.5 layer III at 11025 Hz", FixtureBytes("gen11m.mp3"), 11025},
        {"MPEG 2.5 layer III at 8000 Hz", FixtureBytes("gen8m.mp3"), 8000},
        {"MPEG-1 layer I", FixtureBytes("l1_44s.mp1"), 44100},
        {"MPEG-2 layer I with a CRC", FixtureBytes("l1_22m_crc.mp1"), 22050},
        {"MPEG-1 layer II", Frames({FrameVersion::kMpeg1, 2, 160, 48000}, 20), 48000},
        {"MPEG-2 layer II", Frames({FrameVersion::kMpeg2, 2, 64, 24000, true}, 20), 24000},
    };
    const std::vector<u8> tagPastTheEnd = Join({{'I', 'D', '3', 3, 0, 0}, Syncsafe(1u << 20)});
    for (const Stream& stream : streams) {
        i32 rate = 0;
        const Samples reference = DecodeFromTheFirstByte(stream.bytes, rate);
        ASSERT_GT(reference.size(), 4000u) << stream.what;
        ASSERT_EQ(rate, stream.rate) << stream.what;
        const struct {
            const char* how;
            std::vector<u8> bytes;
        } files[] = {
            {"loose", stream.bytes},
            {"behind a tag", Join({sound_heads::CoverTag(8192, false), stream.bytes})},
            {"behind zeros", Join({Zeros(5000), stream.bytes})},
            {"before an ID3v1 tag", Join({stream.bytes, sound_heads::Id3v1Tag()})},
            {"behind a tag longer than the file", Join({tagPastTheEnd, stream.bytes})},
            {"in a RIFF file", sound_heads::RiffFile({}, stream.bytes, true)},
        };
        for (const auto& file : files) {
            i32 played = 0;
            EXPECT_EQ(DecodeAsASoundFile(file.bytes, played), reference) << stream.what << ", " << file.how;
            EXPECT_EQ(played, stream.rate) << stream.what << ", " << file.how;
        }
    }
}

// The body of a LIST chunk of INFO holding one text field.
sound_heads::Bytes InfoList(const std::string& field, const std::string& text)
{
    sound_heads::Bytes body;
    sound_heads::PutText(body, "INFO" + field);
    sound_heads::PutU32LittleEndian(body, static_cast<u32>(text.size() + 1));
    sound_heads::PutText(body, text);
    body.push_back(0);
    return body;
}

// RIFF puts a pad byte after a chunk of odd size; some writers leave it out. The "data" chunk
// after such chunks is found either way, also where the chunk after the odd one has a size whose
// low byte is printable and a body of zeros, so that the place one byte on reads as a header too.
TEST(MpegLocatorTest, OddSizedChunksBeforeTheDataAreReadWithOrWithoutTheirPad)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    ASSERT_GT(reference.size(), 44100u);
    const sound_heads::Bytes listBody = InfoList("ISFT", "Lavf");
    ASSERT_EQ(listBody.size(), 17u);
    sound_heads::Bytes id3Body;
    sound_heads::PutText(id3Body, "ID3");
    sound_heads::PutBytes(id3Body, {3, 0, 0});
    sound_heads::PutSyncsafe(id3Body, 15);
    id3Body.resize(25, 0);
    const sound_heads::RiffChunk format{"fmt ", sound_heads::Bytes(16, 0x55)};
    const sound_heads::RiffChunk list{"LIST", listBody};
    const sound_heads::RiffChunk id3{"id3 ", id3Body};
    const sound_heads::RiffChunk fact{"fact", {0x40, 0x1F, 0x00, 0x00}};
    const sound_heads::Bytes commentBody = InfoList("ICMT", "written by a tool of our own, 36 b.");
    ASSERT_EQ(commentBody.size(), 48u);
    const sound_heads::RiffChunk list48{"LIST", commentBody};
    const struct {
        const char* what;
        std::vector<sound_heads::RiffChunk> chunks;
    } cases[] = {
        {"a 17-byte LIST", {format, list}},
        {"a 25-byte id3 chunk", {format, id3}},
        {"a LIST, then an even chunk", {list, fact}},
        {"an id3 chunk, then a LIST", {id3, list}},
        {"a LIST, then a JUNK chunk of 0x20 zeros", {format, list, {"JUNK", sound_heads::Bytes(0x20, 0)}}},
        {"a LIST, then a JUNK chunk of 0x30 zeros", {format, list, {"JUNK", sound_heads::Bytes(0x30, 0)}}},
        {"a LIST, then a JUNK chunk of 0x7E zeros", {format, list, {"JUNK", sound_heads::Bytes(0x7E, 0)}}},
        {"a LIST, then a LIST of 48 bytes", {format, list, list48}},
    };
    for (const auto& c : cases) {
        for (const bool pad : {true, false}) {
            BytesStream stream(sound_heads::RiffFile(c.chunks, sound, pad));
            MpegLocator locator;
            const std::string what = std::string(c.what) + (pad ? ", padded" : ", without the pad");
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << what;
            EXPECT_EQ(DecodeThroughLocator(locator), reference) << what;
        }
    }
}

// A pad byte that is not zero is passed where the place after it holds a likelier chunk header
// than the place of the pad byte: the "data" chunk, or a chunk whose size fits where the other
// reading's does not.
TEST(MpegLocatorTest, APadByteThatIsNotZeroIsPassedWhereTheHeaderAfterItIsLikelier)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    ASSERT_GT(reference.size(), 44100u);
    // Read one byte early, the JUNK chunk's header is " JUN" of 0x7E4B bytes: more than follow.
    ASSERT_LT(sound.size(), 0x7E4Bu);
    const sound_heads::RiffChunk list{"LIST", sound_heads::Bytes(17, 'x')};
    const struct {
        const char* what;
        std::vector<sound_heads::RiffChunk> chunks;
    } cases[] = {
        {"a LIST, then the data", {list}},
        {"a LIST, then a JUNK chunk of 0x7E zeros", {list, {"JUNK", sound_heads::Bytes(0x7E, 0)}}},
    };
    for (const auto& c : cases) {
        for (const u8 padByte : {u8{0x20}, u8{0xFF}}) {
            BytesStream stream(sound_heads::RiffFile(c.chunks, sound, true, padByte));
            MpegLocator locator;
            const std::string what = std::string(c.what) + ", pad byte " + std::to_string(padByte);
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << what;
            EXPECT_EQ(DecodeThroughLocator(locator), reference) << what;
        }
    }
}

// A stream of free bitrate, which the decoder does not take, is named as such: lame's, and frames
// of our own of a bitrate that has no index, loose, behind a tag or junk, longer than the search
// for a first frame, in a RIFF file. A header of free bitrate that is not followed by two more of
// its stream a frame apart is no such stream.
TEST(MpegLocatorTest, AStreamOfFreeBitrateIsNamedAsSuch)
{
    const std::vector<u8> lame = FixtureBytes("free320k44s.mp3");
    ASSERT_GT(lame.size(), 4000u);
    ASSERT_EQ(lame[2] >> 4, 0) << "lame wrote a bitrate index";
    const std::vector<u8> layer3 = Frames({FrameVersion::kMpeg1, 3, 200, 44100}, 12);
    const std::vector<u8> padded = Frames({FrameVersion::kMpeg1, 3, 200, 44100, false, false, true}, 12);
    const std::vector<u8> mpeg2 = Frames({FrameVersion::kMpeg2, 3, 20, 22050, true}, 12);
    const std::vector<u8> layer1 = Frames({FrameVersion::kMpeg1, 1, 100, 48000}, 12);
    const std::vector<u8> first(layer3.begin(), layer3.begin() + 653);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        MpegLocateFailure failure;
    };
    const Case cases[] = {
        {"lame's", lame, MpegLocateFailure::kFreeBitrate},
        {"lame's in a RIFF file", sound_heads::RiffFile({}, lame, true), MpegLocateFailure::kFreeBitrate},
        {"lame's behind a tag", Join({sound_heads::CoverTag(8192, false), lame}), MpegLocateFailure::kFreeBitrate},
        {"layer III", layer3, MpegLocateFailure::kFreeBitrate},
        {"layer III, padded", padded, MpegLocateFailure::kFreeBitrate},
        {"layer III longer than the search", Frames({FrameVersion::kMpeg1, 3, 200, 44100}, 2000),
         MpegLocateFailure::kFreeBitrate},
        {"MPEG-2 layer III behind zeros", Join({Zeros(3000), mpeg2}), MpegLocateFailure::kFreeBitrate},
        {"layer I", layer1, MpegLocateFailure::kFreeBitrate},
        {"two frames", Join({first, first}), MpegLocateFailure::kNoMpegAudio},
        {"three headers of differing spans", Join({first, first, Zeros(5), first}), MpegLocateFailure::kNoMpegAudio},
        {"a false sync", sound_heads::FalseSyncHead(), MpegLocateFailure::kNoMpegAudio},
        {"headers four bytes apart, no frame of audio", Frames({FrameVersion::kMpeg1, 3, 1, 32000}, 300),
         MpegLocateFailure::kNoMpegAudio},
        {"a RIFF file of no MPEG audio", sound_heads::RiffFile({}, Zeros(4096), true), MpegLocateFailure::kNoMpegAudio},
    };
    for (const Case& c : cases) {
        BytesStream stream(c.bytes);
        MpegLocator locator;
        EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << c.what;
        EXPECT_EQ(locator.Failure(), c.failure) << c.what;
    }
    EXPECT_STREQ(MpegLocateFailureText(MpegLocateFailure::kFreeBitrate),
                 "it is MPEG audio of a free bitrate, which the game does not play");
}

// The frames that follow each other from the first are counted without decoding, up to what is
// asked for: all the decoder gives where nothing breaks them, whatever leads them in the file; and
// the decoder reads on as it would have.
TEST(MpegLocatorTest, TheLeastDecodedBytesAreCountedWithoutDisturbingTheDecoder)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    const i64 whole = static_cast<i64>(reference.size() * 2);
    const i64 frameBytes = 1152 * 2 * 2;
    ASSERT_EQ(whole % frameBytes, 0);
    const struct {
        const char* what;
        std::vector<u8> bytes;
    } files[] = {
        {"loose", sound},
        {"behind a tag", Join({sound_heads::CoverTag(8192, false), sound})},
        {"in a RIFF file", sound_heads::RiffFile({{"LIST", sound_heads::Bytes(17, 'x')}}, sound, false)},
    };
    for (const auto& file : files) {
        for (const i64 enough : {i64{0}, frameBytes, whole - 1, whole, INT32_MAX * i64{2}}) {
            BytesStream stream(file.bytes);
            MpegLocator locator;
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << file.what;
            EXPECT_EQ(locator.LeastDecodedBytes(enough), std::min(whole, (enough / frameBytes + 1) * frameBytes))
                << file.what << ", " << enough;
            EXPECT_EQ(DecodeThroughLocator(locator), reference) << file.what << ", " << enough;
        }
    }
}

TEST(MpegLocatorTest, WrappedAndPrefixedFilesDecodeAsThePlainFile)
{
    const Samples reference = DecodeReference("short44s.mp3");
    ASSERT_GT(reference.size(), 44100u);
    for (const char* name : {"short44s.mp3", "junk44s.mp3", "riff44s.wav", "riffbig44s.wav"}) {
        MpegLocator locator;
        ASSERT_EQ(locator.Open(FixturePath(name).c_str(), false), kAudioOk) << name;
        EXPECT_EQ(locator.GetRate(), 44100) << name;
        EXPECT_TRUE(locator.IsStereo()) << name;
        EXPECT_EQ(DecodeThroughLocator(locator), reference) << name;
    }
}

// What other writers leave before the first frame: an encoder's tag with a cover whose bytes hold
// stray syncs (one of them a header followed by another of its stream), a tag larger than the
// bound, a tag with its footer, a false sync, 900 KiB of random bytes. The decoder reads the
// stream from its first frame: the same samples and the same length as the stream alone.
TEST(MpegLocatorTest, SoundsBehindTagsFalseSyncsAndJunkDecodeAsTheirStreamAlone)
{
    struct Case {
        const char* name;
        const char* alone;
    };
    const Case cases[] = {
        {"gencover3s44s.mp3", "gen3s44s.mp3"},          {"gentag1536k44s.mp3", "gen44s.mp3"},
        {"gentagfooter44s.mp3", "gen44s.mp3"},          {"genfalsesync44s.mp3", "gen44s.mp3"},
        {"genjunk900k44s.mp3", "gen44s.mp3"},
    };
    for (const Case& c : cases) {
        const Samples reference = DecodeReference(c.alone);
        ASSERT_FALSE(reference.empty()) << c.alone;
        MpegLocator locator;
        ASSERT_EQ(locator.Open(FixturePath(c.name).c_str(), false), kAudioOk) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(locator.Decoder().Control(4, nullptr, 0)), reference.size() * 2) << c.name;
        EXPECT_EQ(DecodeThroughLocator(locator), reference) << c.name;
    }
}

TEST(MpegLocatorTest, ASingleFrameEndingWhereTheFileEndsPlays)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const Samples reference = DecodeReference("gen44s.mp3");
    const std::size_t frameSamples = 1152 * 2;
    ASSERT_GE(reference.size(), frameSamples);
    BytesStream stream(std::vector<u8>(sound.begin(), sound.begin() + 1044));
    MpegLocator locator;
    ASSERT_EQ(locator.OpenStream(stream), kAudioOk);
    EXPECT_EQ(DecodeThroughLocator(locator), Samples(reference.begin(), reference.begin() + frameSamples));
}

// A single frame before an ID3v1 or APEv2 tag plays that frame.
TEST(MpegLocatorTest, ASingleFrameBeforeTrailingTagsPlaysThatFrame)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const Samples reference = DecodeReference("gen44s.mp3");
    const std::size_t frameSamples = 1152 * 2;
    ASSERT_GE(reference.size(), frameSamples);
    const std::vector<u8> one(sound.begin(), sound.begin() + 1044);
    for (const std::vector<u8>& tag : {sound_heads::Id3v1Tag(), sound_heads::ApeTag(true)}) {
        i32 rate = 0;
        EXPECT_EQ(DecodeAsASoundFile(Join({one, tag}), rate), Samples(reference.begin(), reference.begin() + frameSamples));
        EXPECT_EQ(rate, 44100);
    }
}

// A first frame whose sync pair lies anywhere around the edge of the first blocks read: zeros of
// each length from 16370 to 18459 bytes, then two frames of the three bytes or of another kind.
TEST(FirstFrameTest, IsFoundWhereverTheBlocksSplitItsSyncPair)
{
    const std::vector<u8> sound = FixtureBytes("gen44s.mp3");
    const std::vector<u8> layer3(sound.begin(), sound.begin() + 2 * 1044);
    for (const std::vector<u8>& frames : {layer3, Frames({FrameVersion::kMpeg2, 3, 32, 22050, true}, 2)}) {
        for (u32 lead = 16370; lead <= 18459; ++lead) {
            ASSERT_EQ(FirstFrameOffset(Join({Zeros(lead), frames})), static_cast<i32>(lead))
                << lead << " zeros before frames of second byte " << static_cast<int>(frames[1]);
        }
    }
}

// The longest frames, 1440 bytes of layer III at 320 kbit/s and 32000 Hz and 1728 of layer II at
// 384 kbit/s and 32000 Hz, are found with their sync byte on the bound's last byte.
TEST(MpegLocatorTest, TheLongestFramesAreFoundOnTheBoundsLastByte)
{
    const u32 bound = static_cast<u32>(kFrameSyncSearchBytes);
    const std::vector<u8> layer2 = Frames({FrameVersion::kMpeg1, 2, 384, 32000}, 8);
    ASSERT_EQ(layer2.size(), 8u * 1728u);
    for (const std::vector<u8>& sound : {FixtureBytes("gen32s.mp3"), layer2}) {
        ASSERT_GT(sound.size(), 1440u);
        i32 rate = 0;
        const Samples reference = DecodeFromTheFirstByte(sound, rate);
        ASSERT_EQ(rate, 32000);
        for (const u32 lead : {bound - 1, bound}) {
            PatternStream stream({0x00}, lead + sound.size(), UINT64_MAX);
            stream.Place(lead, sound);
            MpegLocator locator;
            if (lead < bound) {
                ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << sound.size() << " bytes at " << lead;
                EXPECT_EQ(DecodeThroughLocator(locator), reference) << sound.size() << " bytes at " << lead;
            } else {
                EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << sound.size() << " bytes at " << lead;
            }
        }
    }
}

// The first frame is looked for in the mebibyte after the tag, its footer included: its sync byte
// may be the last byte of it, not the byte after it.
TEST(MpegLocatorTest, TheFirstFrameIsLookedForInTheMebibyteAfterTheTag)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    const u32 body = 3000;
    const u32 bound = static_cast<u32>(kFrameSyncSearchBytes);
    for (const bool footer : {false, true}) {
        const u32 tagEnd = 10 + body + (footer ? 10 : 0);
        for (const u32 lead : {bound - 1, bound}) {
            PatternStream stream({0x00}, tagEnd + lead + sound.size(), UINT64_MAX);
            stream.Place(0, sound_heads::TagHeader("ID3", body, footer));
            // The body holds frames of a stream of its own, which is no sound's.
            stream.Place(10, std::vector<u8>(sound.begin(), sound.begin() + 2000));
            stream.Place(tagEnd + lead, sound);
            MpegLocator locator;
            const std::string what = std::string(footer ? "with" : "without") + " a footer, " + std::to_string(lead);
            if (lead < bound) {
                ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << what;
                EXPECT_EQ(DecodeThroughLocator(locator), reference) << what;
            } else {
                EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << what;
            }
        }
    }
}

TEST(MpegLocatorTest, JunkEndingInFFBeforeTheFirstFrameIsSkippedExactly)
{
    FilePipe pipe;
    ASSERT_EQ(pipe.Open(FixturePath("junk44s.mp3").c_str(), false), 0);
    EXPECT_EQ(FindFirstFrame(pipe), 7);
}

TEST(MpegLocatorTest, FilesWithoutDecodableAudioGiveCode11)
{
    for (const char* name : {"nosync.bin", "missing.mp3"}) {
        MpegLocator locator;
        EXPECT_EQ(locator.Open(FixturePath(name).c_str(), false), kAudioBadFileFormat) << name;
        EXPECT_FALSE(locator.IsOpen()) << name;
    }
}

// A file without frames, of any size, is given up after its first mebibyte (a RIFF file after its
// first chunks), read in blocks: it never holds the start.
TEST(MpegLocatorTest, AFileWithoutFramesIsGivenUpAfterItsFirstMebibyte)
{
    const std::vector<u8> riff = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};
    struct Case {
        const char* what;
        std::vector<u8> pattern;
        u64 size;
        std::vector<u8> head;
    };
    const Case cases[] = {
        {"16 MiB of zeros", {0x00}, 16ull << 20, {}},
        {"4 GiB of zeros", {0x00}, 4ull << 30, {}},
        {"0xFF bytes only", {0xFF}, 64ull << 20, {}},
        {"0xFF before a byte that ends no sync", {0xFF, 0xF3}, 64ull << 20, {}},
        {"a RIFF header before zeros", {0x00}, 64ull << 20, riff},
        {"a RIFF file of empty chunks", {0, 0, 0, 0, 'J', 'U', 'N', 'K'}, 64ull << 20, riff},
        {"an 8 MiB tag before zeros", {0x00}, 64ull << 20, sound_heads::TagHeader("ID3", 8u << 20, false)},
        {"headers followed by no header", {0xFF, 0xFB, 0x90, 0x44}, 64ull << 20, {}},
    };
    const u64 block = 64 * 1024;
    for (const Case& c : cases) {
        PatternStream stream(c.pattern, c.size, 4ull * kFrameSyncSearchBytes);
        stream.Place(0, c.head);
        MpegLocator locator;
        EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << c.what;
        EXPECT_LE(stream.bytesRead, kFrameSyncSearchBytes + block) << c.what;
        EXPECT_LE(stream.reads, 1024u) << c.what;
    }
}

// The first frame's sync byte may be the last byte of the first mebibyte, not the byte after it.
TEST(MpegLocatorTest, TheFirstFrameIsLookedForInTheFirstMebibyte)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    ASSERT_EQ(sound[0], 0xFF);
    const Samples reference = DecodeReference("short44s.mp3");
    for (const u32 lead : {static_cast<u32>(kFrameSyncSearchBytes) - 1, static_cast<u32>(kFrameSyncSearchBytes)}) {
        PatternStream stream({0x00}, lead + sound.size(), UINT64_MAX);
        stream.Place(lead, sound);
        MpegLocator locator;
        if (lead < static_cast<u32>(kFrameSyncSearchBytes)) {
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk) << lead;
            EXPECT_EQ(DecodeThroughLocator(locator), reference) << lead;
        } else {
            EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat) << lead;
        }
    }
}

TEST(MpegLocatorTest, RiffWithoutDataChunkGivesCode11)
{
    const std::vector<u8> riff = {'R', 'I', 'F', 'F', 28, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 4, 0, 0,
        0, 1, 2, 3, 4, 'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0x7F, 0xFF, 0xFB};
    BytesStream stream(riff);
    MpegLocator locator;
    EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat);
}

TEST(MpegLocatorTest, RiffChunksBeforeDataAreSkippedFromAStream)
{
    FilePipe plain;
    ASSERT_EQ(plain.Open(FixturePath("riff44s.wav").c_str(), false), 0);
    std::vector<u8> bytes(static_cast<std::size_t>(plain.Control(4, nullptr, 0)));
    ASSERT_EQ(plain.Read(bytes.data(), static_cast<u32>(bytes.size())), bytes.size());
    BytesStream stream(bytes);
    MpegLocator locator;
    ASSERT_EQ(locator.OpenStream(stream), kAudioOk);
    EXPECT_EQ(DecodeThroughLocator(locator), DecodeReference("short44s.mp3"));
}

// The "data" chunk is looked for among the first 256 chunks.
TEST(MpegLocatorTest, TheDataChunkIsFoundAsThe256thChunkButNotAsThe257th)
{
    const std::vector<u8> sound = FixtureBytes("short44s.mp3");
    const Samples reference = DecodeReference("short44s.mp3");
    for (const u32 place : {256u, 257u}) {
        std::vector<u8> bytes = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};
        for (u32 chunk = 1; chunk < place; ++chunk) {
            bytes.insert(bytes.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
        }
        const u32 size = static_cast<u32>(sound.size());
        bytes.insert(bytes.end(), {'d', 'a', 't', 'a', static_cast<u8>(size), static_cast<u8>(size >> 8),
                                   static_cast<u8>(size >> 16), static_cast<u8>(size >> 24)});
        bytes.insert(bytes.end(), sound.begin(), sound.end());
        BytesStream stream(bytes);
        MpegLocator locator;
        if (place == 256) {
            ASSERT_EQ(locator.OpenStream(stream), kAudioOk);
            EXPECT_EQ(DecodeThroughLocator(locator), reference);
        } else {
            EXPECT_EQ(locator.OpenStream(stream), kAudioBadFileFormat);
        }
    }
}

} // namespace
