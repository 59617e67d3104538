// Writes a video file of frames of plain colours, for tests and sample
// data, optionally with a sine tone as its sound:
// samplevideo [--compressed] [--tone HZ] OUT.avi WIDTH HEIGHT FPS RRGGBB [RRGGBB...]
// Uncompressed: 24-bit rows and 16-bit PCM. Compressed: run-length coded
// 8-bit frames and mu-law sound, which only a general decoder reads.
#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of value little-endian, low byte first, and drops any higher bits, so
// 0x12345 gives 0x45, 0x23.
void PutU16(Bytes& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes a little-endian 32-bit value as two 16-bit halves, low half first, so 0x11223344 gives 44
// 33 22 11.
void PutU32(Bytes& bytes, std::uint32_t value)
{
    PutU16(bytes, value & 0xFFFFu);
    PutU16(bytes, value >> 16);
}

// Copies exactly four characters with no terminator, so tag must point to at least four.
void PutTag(Bytes& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// Appends a RIFF chunk made of a tag, the 32-bit size of data, the data, and one zero pad byte
// when the size is odd so the next chunk starts on an even offset. The size excludes the pad, so a
// 5-byte body takes 4+4+5+1 = 14 bytes.
void PutChunk(Bytes& bytes, const char* tag, const Bytes& data)
{
    PutTag(bytes, tag);
    PutU32(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() & 1u)
        bytes.push_back(0);
}

// The LIST body starts with its four-character type, so the list's size counts that type plus
// data.
void PutList(Bytes& bytes, const char* type, const Bytes& data)
{
    Bytes body;
    PutTag(body, type);
    body.insert(body.end(), data.begin(), data.end());
    PutChunk(bytes, "LIST", body);
}

// Settings from the command line, read by every builder below and changed by none of them.
struct Video {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps = 0;
    std::vector<std::uint32_t> colours; // 0xRRGGBB per frame
    std::uint32_t toneHz = 0;           // 0: no sound
    // Selects run-length 8-bit frames with a palette and one-byte mu-law samples, instead of
    // 24-bit rows and 16-bit PCM.
    bool compressed = false;
};

// The sound is 16-bit mono at this rate.
constexpr std::uint32_t kSoundRate = 22050;

// G.711 mu-law of a 16-bit sample.
std::uint8_t MuLaw(std::int16_t sample)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    const int sign = sample < 0 ? 0x80 : 0;
    // Negating in int lets -32768 become 32768 without overflow.
    int magnitude = sample < 0 ? -static_cast<int>(sample) : sample;
    // Clipping before the bias keeps the sum at most 32767, below bit 15, so the search below can
    // start at bit 14.
    magnitude = (magnitude > kClip ? kClip : magnitude) + kBias;
    // The exponent counts down from 7 until it reaches the highest set bit among bits 14 to 8. For
    // a sample of 1000 the biased magnitude is 1132, whose top bit is 1024, so the exponent is 3
    // and the mantissa is (1132 >> 6) & 15 = 1.
    int exponent = 7;
    for (int mask = 0x4000; (magnitude & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    // The sign, exponent and mantissa are packed and then every bit is inverted, so 1000 codes as
    // ~0x31 = 0xCE.
    return static_cast<std::uint8_t>(~(sign | exponent << 4 | mantissa));
}

// The tone's samples that go with one frame, half of full scale.
Bytes Sound(const Video& video, std::uint32_t frame)
{
    // Integer division makes consecutive frames tile the samples exactly. At 24 fps frame 0 gets
    // samples 0 to 917 and frame 1 gets 918 to 1836, so frames alternate between 918 and 919
    // samples.
    const std::uint32_t first = frame * kSoundRate / video.fps;
    const std::uint32_t end = (frame + 1) * kSoundRate / video.fps;
    Bytes samples;
    for (std::uint32_t i = first; i < end; ++i) {
        // The sample index is absolute, so the sine's phase carries on across frame boundaries.
        const double value = 16384.0 * std::sin(2.0 * 3.141592653589793 * video.toneHz * i / kSoundRate);
        const auto sample = static_cast<std::int16_t>(std::lround(value));
        if (video.compressed)
            samples.push_back(MuLaw(sample));
        else
            PutU16(samples, static_cast<std::uint16_t>(sample));
    }
    return samples;
}

std::uint32_t SampleBytes(const Video& video) { return video.compressed ? 1 : 2; }

Bytes SoundStreamList(const Video& video)
{
    // This uses the same division as the end of the last frame in Sound, so the stream length
    // matches the samples written.
    const auto samples = static_cast<std::uint32_t>(video.colours.size() * kSoundRate / video.fps);
    Bytes stream;
    PutTag(stream, "auds");
    PutU32(stream, 0); // no handler
    PutU32(stream, 0); // flags
    PutU32(stream, 0); // priority and language
    PutU32(stream, 0); // initial frames
    // A scale of 1 and a rate of kSoundRate make one stream tick equal one sample.
    PutU32(stream, 1); // scale
    PutU32(stream, kSoundRate);
    PutU32(stream, 0); // start
    PutU32(stream, samples);
    PutU32(stream, kSoundRate * SampleBytes(video) / video.fps + 2);
    PutU32(stream, 0xFFFFFFFFu); // quality
    PutU32(stream, SampleBytes(video));
    // Zero-fills the remaining header fields up to its 56 bytes.
    stream.resize(56, 0);

    Bytes format;
    // The fields are format tag, channels, sample rate, byte rate, block size, bits per sample and
    // a zero extra size.
    PutU16(format, video.compressed ? 7 : 1); // mu-law or PCM
    PutU16(format, 1);                        // mono
    PutU32(format, kSoundRate);
    // The byte rate is 44100 for 16-bit PCM and 22050 for one-byte mu-law.
    PutU32(format, kSoundRate * SampleBytes(video));
    PutU16(format, static_cast<std::uint16_t>(SampleBytes(video)));
    PutU16(format, static_cast<std::uint16_t>(SampleBytes(video) * 8));
    PutU16(format, 0);

    Bytes list;
    PutChunk(list, "strh", stream);
    PutChunk(list, "strf", format);
    return list;
}

// Rows are rounded up to a multiple of four bytes, so width 5 needs 15 bytes and gets 16.
std::uint32_t RowBytes(const Video& video) { return (video.width * 3 + 3) & ~3u; }

// One bottom-up 24-bit frame of a single colour.
Bytes Frame(const Video& video, std::uint32_t colour)
{
    // Zero-filled so the padding at the end of each row stays zero.
    Bytes frame(static_cast<std::size_t>(RowBytes(video)) * video.height, 0);
    for (std::uint32_t y = 0; y < video.height; ++y)
        for (std::uint32_t x = 0; x < video.width; ++x) {
            // Each pixel is stored as blue, green, red.
            std::uint8_t* pixel = &frame[y * RowBytes(video) + x * 3];
            pixel[0] = static_cast<std::uint8_t>(colour);
            pixel[1] = static_cast<std::uint8_t>(colour >> 8);
            pixel[2] = static_cast<std::uint8_t>(colour >> 16);
        }
    return frame;
}

// One frame of a single colour run-length coded in 8 bits: runs of the
// colour's palette entry, each row ended, the last one ending the picture.
Bytes CodedFrame(const Video& video, std::uint32_t colour)
{
    // The entry is the index of the first frame with this colour, which is where Palette places
    // that colour. main limits frames to 256, so the index fits in a byte.
    std::uint8_t entry = 0;
    for (std::size_t i = 0; i < video.colours.size() && video.colours[i] != colour; ++i)
        ++entry;
    Bytes frame;
    for (std::uint32_t y = 0; y < video.height; ++y) {
        // Rows wider than 255 pixels are split into runs of at most 255, so width 600 gives runs
        // of 255, 255 and 90.
        for (std::uint32_t left = video.width; left > 0;) {
            const std::uint32_t run = left > 255 ? 255 : left;
            frame.push_back(static_cast<std::uint8_t>(run));
            frame.push_back(entry);
            left -= run;
        }
        // The pair 0,0 ends a row, and the last row ends with 0,1 instead, which ends the picture.
        frame.push_back(0);
        frame.push_back(y + 1 == video.height ? 1 : 0);
    }
    return frame;
}

// The palette of a coded video: the colours in order of first use, at most
// 256 of them.
Bytes Palette(const Video& video)
{
    Bytes palette;
    // Repeated colours get their own entries again, and the list stops at 256.
    for (std::size_t i = 0; i < video.colours.size() && i < 256; ++i) {
        const std::uint32_t colour = video.colours[i];
        // Each entry is blue, green, red and a zero byte.
        palette.push_back(static_cast<std::uint8_t>(colour));
        palette.push_back(static_cast<std::uint8_t>(colour >> 8));
        palette.push_back(static_cast<std::uint8_t>(colour >> 16));
        palette.push_back(0);
    }
    return palette;
}

Bytes Headers(const Video& video)
{
    // Both modes use the uncompressed frame size here.
    const std::uint32_t frameBytes = RowBytes(video) * video.height;
    const auto frames = static_cast<std::uint32_t>(video.colours.size());
    Bytes main;
    // Microseconds per frame by integer division, so 30 fps gives 33333.
    PutU32(main, 1000000 / video.fps);
    // Counts video bytes per second from the uncompressed size only.
    PutU32(main, frameBytes * video.fps);
    PutU32(main, 0);
    PutU32(main, 0x10); // has an index
    PutU32(main, frames);
    PutU32(main, 0);
    PutU32(main, video.toneHz ? 2 : 1); // streams
    PutU32(main, frameBytes);
    PutU32(main, video.width);
    PutU32(main, video.height);
    // Zero-fills the main header up to its 56 bytes.
    main.resize(56, 0);

    Bytes stream;
    PutTag(stream, "vids");
    PutTag(stream, video.compressed ? "mrle" : "DIB ");
    PutU32(stream, 0); // flags
    PutU32(stream, 0); // priority and language
    PutU32(stream, 0); // initial frames
    PutU32(stream, 1); // scale
    // A scale of 1 and a rate of fps make one tick equal one frame.
    PutU32(stream, video.fps);
    PutU32(stream, 0); // start
    PutU32(stream, frames);
    PutU32(stream, frameBytes);
    PutU32(stream, 0xFFFFFFFFu); // quality
    PutU32(stream, 0);           // sample size
    // The frame rectangle's left, top, right and bottom span the whole picture.
    PutU16(stream, 0);
    PutU16(stream, 0);
    PutU16(stream, video.width);
    PutU16(stream, video.height);

    Bytes format;
    PutU32(format, 40);
    PutU32(format, video.width);
    PutU32(format, video.height); // positive: bottom-up rows
    PutU16(format, 1);
    PutU16(format, video.compressed ? 8 : 24);
    PutU32(format, video.compressed ? 1 : 0); // run-length coded or uncompressed
    PutU32(format, frameBytes);
    // Pads to the 40-byte header and zeroes the fields not written.
    format.resize(40, 0);
    if (video.compressed) {
        const Bytes palette = Palette(video);
        const auto entries = static_cast<std::uint32_t>(palette.size() / 4);
        // The colours-used field at offset 32 gives the number of palette entries that follow, so
        // three frames give 3 entries and 12 palette bytes.
        format[32] = static_cast<std::uint8_t>(entries); // colours used
        format[33] = static_cast<std::uint8_t>(entries >> 8);
        format.insert(format.end(), palette.begin(), palette.end());
    }

    Bytes streamList;
    PutChunk(streamList, "strh", stream);
    PutChunk(streamList, "strf", format);
    Bytes headerList;
    PutChunk(headerList, "avih", main);
    PutList(headerList, "strl", streamList);
    if (video.toneHz)
        PutList(headerList, "strl", SoundStreamList(video));
    Bytes out;
    PutList(out, "hdrl", headerList);
    return out;
}

// Builds the movie chunks and index first, then wraps headers, the movi list and idx1 in one RIFF
// chunk.
Bytes File(const Video& video)
{
    Bytes movie;
    Bytes index;
    // Recording the index entry and appending the chunk in one step keeps the two in the same
    // order.
    auto put = [&](const char* tag, const Bytes& data) {
        PutTag(index, tag);
        PutU32(index, 0x10); // key frame
        // Offsets count from the movi list's type field: movie.size() counts the bytes after it
        // and the +4 covers the type, so the first chunk sits at 4.
        PutU32(index, static_cast<std::uint32_t>(movie.size() + 4));
        PutU32(index, static_cast<std::uint32_t>(data.size()));
        PutChunk(movie, tag, data);
    };
    // With a tone, video and sound chunks alternate frame by frame, stream 00 first, then 01.
    for (std::uint32_t frame = 0; frame < video.colours.size(); ++frame) {
        if (video.compressed)
            put("00dc", CodedFrame(video, video.colours[frame]));
        else
            put("00db", Frame(video, video.colours[frame]));
        if (video.toneHz)
            put("01wb", Sound(video, frame));
    }
    Bytes body;
    PutTag(body, "AVI ");
    const Bytes headers = Headers(video);
    body.insert(body.end(), headers.begin(), headers.end());
    PutList(body, "movi", movie);
    PutChunk(body, "idx1", index);
    Bytes file;
    PutChunk(file, "RIFF", body);
    return file;
}

// Only a whole decimal number in [low, high] passes. Empty text, trailing characters or a value
// out of range return false and leave out unchanged.
bool ParseNumber(const char* text, std::uint32_t low, std::uint32_t high, std::uint32_t& out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseColour(const std::string& text, std::uint32_t& out)
{
    // Exactly six hex digits are required, so the conversion cannot fail, and "ff8000" gives
    // 0xFF8000.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    Video video;
    const char* program = argv[0];
    // Options are recognised only in this order, and each one shifts argv so the positional
    // arguments begin at argv[1].
    if (argc > 1 && std::strcmp(argv[1], "--compressed") == 0) {
        video.compressed = true;
        --argc;
        ++argv;
    }
    if (argc > 2 && std::strcmp(argv[1], "--tone") == 0) {
        if (!ParseNumber(argv[2], 20, 10000, video.toneHz)) {
            std::fprintf(stderr, "--tone needs a frequency of 20 to 10000 Hz\n");
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    // Six entries are needed: program, output, width, height, fps and at least one colour.
    if (argc < 6) {
        std::fprintf(stderr,
                     "Usage: %s [--compressed] [--tone HZ] OUT.avi WIDTH HEIGHT FPS RRGGBB [RRGGBB...]\n",
                     program);
        return 2;
    }
    if (!ParseNumber(argv[2], 1, 4096, video.width) || !ParseNumber(argv[3], 1, 4096, video.height) ||
        !ParseNumber(argv[4], 1, 1000, video.fps)) {
        std::fprintf(stderr, "Width and height must be 1 to 4096, frames a second 1 to 1000\n");
        return 2;
    }
    for (int i = 5; i < argc; ++i) {
        std::uint32_t colour = 0;
        if (!ParseColour(argv[i], colour)) {
            std::fprintf(stderr, "\"%s\" is not a colour written RRGGBB\n", argv[i]);
            return 2;
        }
        video.colours.push_back(colour);
    }
    // Palette and CodedFrame's one-byte entries hold at most 256 colours.
    if (video.compressed && video.colours.size() > 256) {
        std::fprintf(stderr, "A compressed video holds at most 256 frames\n");
        return 2;
    }
    // The file is built fully in memory before it is opened, so bad arguments never leave a
    // partial file behind.
    const Bytes file = File(video);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "Cannot write \"%s\"\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // A short write or a failed close deletes the output and exits with 1, while argument errors
    // exit with 2.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "Writing \"%s\" failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
