/*
 * Builds AVI files in memory as RIFF chunks with little-endian fields. The helpers in the unnamed
 * namespace write tags, numbers and chunks. UncompressedAvi nests them into a header list and a
 * movie list of picture chunks, each followed by an optional sound chunk. Avi writes a header-only
 * file by hand with fixed sizes. PixelColour and SampleValue are shared with the tests, so each
 * pixel and sample can be predicted.
 */
#include "support/VideoFiles.h"

#include <cstring>
#include <string>

namespace videofiles {
namespace {

// Four bytes, least significant first.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Copies exactly four characters, so the tag must have at least four.
void PutTag(std::vector<std::uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// Only the low 16 bits are kept, least significant byte first.
void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The size field counts only the data, not the tag, the size field or the pad byte.
void PutChunk(std::vector<std::uint8_t>& bytes, const char* tag, const std::vector<std::uint8_t>& data)
{
    PutTag(bytes, tag);
    PutU32(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Odd-sized data gets a zero pad byte, so the next chunk starts at an even offset, as RIFF
    // requires.
    if (data.size() & 1u)
        bytes.push_back(0);
}

// A LIST chunk's data begins with its four-character type, so its size includes those four bytes.
void PutList(std::vector<std::uint8_t>& bytes, const char* type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> body;
    PutTag(body, type);
    body.insert(body.end(), data.begin(), data.end());
    PutChunk(bytes, "LIST", body);
}

std::vector<std::uint8_t> StreamList(const char* type, std::uint32_t rate,
                                     const std::vector<std::uint8_t>& format)
{
    std::vector<std::uint8_t> header;
    PutTag(header, type);
    // The stream type goes at offset 0, zeros run up to offset 20, then scale 1 and the rate
    // follow, so the stream runs at rate/scale units a second; the header is padded to 56 bytes.
    header.resize(20, 0);
    PutU32(header, 1);    // scale
    PutU32(header, rate); // rate
    header.resize(56, 0);
    std::vector<std::uint8_t> list;
    PutChunk(list, "strh", header);
    PutChunk(list, "strf", format);
    return list;
}

std::vector<std::uint8_t> Picture(std::uint32_t width, std::uint32_t height, std::uint32_t frame,
                                  std::uint16_t bits, bool topDown)
{
    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, and (72+31)/32*4 = 12
    // bytes.
    const std::uint32_t rowBytes = (width * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes) * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Bottom-up files store the last picture row first, so picture row y goes to stored row
        // height-1-y.
        std::uint8_t* row = &rows[(topDown ? y : height - 1 - y) * rowBytes];
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t colour = PixelColour(x, y, frame);
            std::vector<std::uint8_t> pixel;
            // Packs the top five bits of each channel as 5-5-5, with red highest.
            if (bits == 16)
                PutU16(pixel,
                       ((colour >> 19) & 31) << 10 | ((colour >> 11) & 31) << 5 | ((colour >> 3) & 31));
            else
                pixel = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                         static_cast<std::uint8_t>(colour >> 16), 0};
            std::memcpy(row + x * (bits / 8), pixel.data(), bits / 8);
        }
    }
    return rows;
}

} // namespace

std::uint32_t PixelColour(std::uint32_t x, std::uint32_t y, std::uint32_t frame)
{
    return ((x * 40 + frame * 8) & 0xF8) << 16 | ((y * 40) & 0xF8) << 8 | ((frame * 64 + 8) & 0xF8);
}

std::int16_t SampleValue(std::uint32_t index)
{
    // Indexes wrap every 60000 and map onto -30000..29999; for example, index 1 gives 37 - 30000 =
    // -29963.
    return static_cast<std::int16_t>(static_cast<int>(index * 37 % 60000) - 30000);
}

std::vector<std::uint8_t> UncompressedAvi(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                                          std::uint16_t bitsPerPixel, bool topDown, std::uint32_t soundFrames)
{
    std::vector<std::uint8_t> main;
    // 40000 microseconds per frame matches the video stream's rate of 25 a second. The frame count
    // goes at offset 16, the stream count (2 when there is sound) at 24, and width and height at
    // 32 and 36.
    PutU32(main, 40000);
    main.resize(16, 0);
    PutU32(main, frames);
    PutU32(main, 0);
    PutU32(main, soundFrames ? 2 : 1);
    PutU32(main, 0);
    PutU32(main, width);
    PutU32(main, height);
    main.resize(56, 0);

    std::vector<std::uint8_t> bitmap;
    PutU32(bitmap, 40);
    PutU32(bitmap, width);
    // A negative height marks top-down rows; for example, height 4 is written as 0xFFFFFFFC.
    PutU32(bitmap, topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height);
    PutU16(bitmap, 1);
    PutU16(bitmap, bitsPerPixel);
    bitmap.resize(40, 0);
    std::vector<std::uint8_t> wave;
    // PCM, one channel, 22050 samples a second, 44100 bytes a second, 2-byte blocks and 16 bits a
    // sample.
    PutU16(wave, 1);
    PutU16(wave, 1);
    PutU32(wave, 22050);
    PutU32(wave, 44100);
    PutU16(wave, 2);
    PutU16(wave, 16);

    std::vector<std::uint8_t> headers;
    PutChunk(headers, "avih", main);
    PutList(headers, "strl", StreamList("vids", 25, bitmap));
    if (soundFrames)
        PutList(headers, "strl", StreamList("auds", 22050, wave));
    std::vector<std::uint8_t> movie;
    std::uint32_t sample = 0;
    // Each frame's picture chunk for stream 0 is followed by a 01wb chunk of soundFrames samples
    // for stream 1. The sample counter runs on across frames, so sample i is always
    // SampleValue(i).
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        PutChunk(movie, "00db", Picture(width, height, frame, bitsPerPixel, topDown));
        if (!soundFrames)
            continue;
        std::vector<std::uint8_t> sound;
        for (std::uint32_t i = 0; i < soundFrames; ++i)
            PutU16(sound, static_cast<std::uint16_t>(SampleValue(sample++)));
        PutChunk(movie, "01wb", sound);
    }
    std::vector<std::uint8_t> body;
    PutTag(body, "AVI ");
    PutList(body, "hdrl", headers);
    PutList(body, "movi", movie);
    std::vector<std::uint8_t> file;
    PutChunk(file, "RIFF", body);
    return file;
}

std::vector<std::uint8_t> Avi(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                              std::uint32_t microsecondsPerFrame)
{
    // Laid out like UncompressedAvi's main header, but with the given frame time and a single
    // stream.
    std::vector<std::uint8_t> header;
    PutU32(header, microsecondsPerFrame);
    PutU32(header, 0); // bytes per second
    PutU32(header, 0); // padding
    PutU32(header, 0); // flags
    PutU32(header, frames);
    PutU32(header, 0); // initial frames
    PutU32(header, 1); // streams
    PutU32(header, 0); // buffer size
    PutU32(header, width);
    PutU32(header, height);
    header.resize(56, 0); // reserved words

    std::vector<std::uint8_t> body;
    PutTag(body, "AVI ");
    PutTag(body, "LIST");
    // Sizes are written by hand: hdrl holds its type (4), avih's tag and size (8) and the 56-byte
    // header, while movi holds only its type, so no frames follow.
    PutU32(body, 4 + 8 + 56);
    PutTag(body, "hdrl");
    PutTag(body, "avih");
    PutU32(body, 56);
    body.insert(body.end(), header.begin(), header.end());
    PutTag(body, "LIST");
    PutU32(body, 4);
    PutTag(body, "movi");

    std::vector<std::uint8_t> file;
    PutTag(file, "RIFF");
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace videofiles
