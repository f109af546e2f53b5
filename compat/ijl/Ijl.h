#pragma once

// The Intel JPEG Library names JpegCodec calls, with values of our own, over libjpeg-turbo.
// Every call works on memory buffers; errors are returned, never fatal to the process.

#include <cstdint>

enum IJLERR : int {
    IJL_OK = 0,
    IJL_INVALID_JPEG_PROPERTIES = -1,  // a null record, or DIB fields that do not fit the image
    IJL_ERR_DATA = -2,                 // the library refused the data
    IJL_BUFFER_TOO_SMALL = -3,         // the encoded image does not fit the JPG buffer
};

enum IJLIOTYPE : int {
    IJL_JBUFF_READPARAMS = 1,
    IJL_JBUFF_READWHOLEIMAGE = 2,
    IJL_JBUFF_WRITEWHOLEIMAGE = 3,
};

enum IJL_COLOR : int {
    IJL_BGR = 1,
    IJL_YCBCR = 2,
    IJL_G = 3,
    IJL_OTHER = 4,
};

enum IJL_JPGSUBSAMPLING : int {
    IJL_411 = 1,  // luminance 2 x 2 per chroma sample
};

struct JPEG_CORE_PROPERTIES {
    // The picture in memory: rows of 3 x DIBWidth bytes and DIBPadBytes, top row first.
    std::uint8_t* DIBBytes;
    int DIBWidth;
    int DIBHeight;
    int DIBPadBytes;
    int DIBChannels;
    IJL_COLOR DIBColor;

    // The JPEG stream: read from JPGBytes, or written into it (JPGSizeBytes is then the room on
    // entry and the encoded length on return).
    std::uint8_t* JPGBytes;
    std::uint32_t JPGSizeBytes;
    int JPGWidth;
    int JPGHeight;
    int JPGChannels;
    IJL_COLOR JPGColor;
    IJL_JPGSUBSAMPLING JPGSubsampling;
    int jquality;
};

struct IJLibVersion {
    int major;
    int minor;
    int build;
    const char* Name;
    const char* Version;
};

const IJLibVersion* ijlGetLibVersion();
// Sets the defaults: a 3-channel BGR picture, a 3-channel YCbCr JPEG at 4:1:1, quality 75.
IJLERR ijlInit(JPEG_CORE_PROPERTIES* properties);
IJLERR ijlRead(JPEG_CORE_PROPERTIES* properties, IJLIOTYPE ioType);
IJLERR ijlWrite(JPEG_CORE_PROPERTIES* properties, IJLIOTYPE ioType);
IJLERR ijlFree(JPEG_CORE_PROPERTIES* properties);
