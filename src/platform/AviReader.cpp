/*
 * Parses an uncompressed AVI file held whole in memory. Read walks the RIFF chunk tree and takes
 * the first hdrl list, which tells it which stream numbers carry the first picture stream and the
 * first sound stream and whether their formats are plain RGB and PCM. It then walks the first movi
 * list after that and records where each frame and sound chunk lies. Only offsets and sizes are
 * stored, and CopyFrame and ReadSound decode from m_bytes when called. A Walk carries the stream
 * numbers from the header pass to the movie pass, so headers must be read before any movie chunk
 * can be kept.
 */
#include "platform/AviReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/RiffFile.h"
#include "platform/VideoFile.h"

namespace platform {
namespace {

// List types, chunk ids and stream types the walk compares chunk ids and list types against.
constexpr std::uint32_t kFormAvi = MakeFourCC('A', 'V', 'I', ' ');
constexpr std::uint32_t kListHeaders = MakeFourCC('h', 'd', 'r', 'l');
constexpr std::uint32_t kListStream = MakeFourCC('s', 't', 'r', 'l');
constexpr std::uint32_t kListMovie = MakeFourCC('m', 'o', 'v', 'i');
constexpr std::uint32_t kListRecord = MakeFourCC('r', 'e', 'c', ' ');
constexpr std::uint32_t kStreamHeader = MakeFourCC('s', 't', 'r', 'h');
constexpr std::uint32_t kStreamFormat = MakeFourCC('s', 't', 'r', 'f');
constexpr std::uint32_t kPictureStream = MakeFourCC('v', 'i', 'd', 's');
constexpr std::uint32_t kSoundStream = MakeFourCC('a', 'u', 'd', 's');

// Bitmap header: size, width, height, planes, bits, compression.
constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::uint32_t kUncompressedRgb = 0;
// Wave format: tag, channels, rate, bytes a second, block, bits.
constexpr std::uint32_t kWaveFormatSize = 16;
constexpr std::uint16_t kWavePcm = 1;
// Limits a PCM format must stay within to be served here.
constexpr std::uint32_t kMaxSoundRate = 384000;
constexpr std::uint16_t kMaxSoundChannels = 8;
// "rec " lists hold chunks, not further lists, in any file a writer makes.
constexpr int kMaxMovieDepth = 2;

// RIFF stores numbers little-endian; callers make sure every byte read lies inside m_bytes.
std::uint16_t U16At(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t U32At(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The text is written only when the caller passed somewhere to put it; the result is Damaged
// either way.
AviReadResult Damaged(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return AviReadResult::Damaged;
}

// A chunk's header at `at` inside [at, end): its data's offset and the
// size it declares, cut to what lies before `end`.
struct Chunk {
    std::uint32_t id = 0;
    std::uint32_t data = 0;
    std::uint32_t size = 0;     // as much as the bytes hold
    std::uint32_t declared = 0; // as the header says
    std::uint32_t next = 0;     // the following chunk, past the pad byte
};

// False when fewer than 8 header bytes remain before `end`. Example: at 12, end 100, declared 201
// gives data 20, size 80 and next 100, so a chunk cut off by `end` ends the walk there. An odd
// declared 5 at 12 gives next 33, past the pad byte. The 64-bit sums keep data + declared from
// wrapping.
bool ChunkAt(const std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t end, Chunk& chunk)
{
    if (static_cast<std::uint64_t>(at) + 8 > end)
        return false;
    chunk.id = U32At(&bytes[at]);
    chunk.declared = U32At(&bytes[at + 4]);
    chunk.data = at + 8;
    const std::uint64_t dataEnd = static_cast<std::uint64_t>(chunk.data) + chunk.declared;
    chunk.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataEnd, end) - chunk.data);
    chunk.next = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataEnd + (chunk.declared & 1u), end));
    return true;
}

// The size check keeps the four-byte type read inside the chunk; a list's children start at data +
// 4.
bool IsList(const std::vector<std::uint8_t>& bytes, const Chunk& chunk, std::uint32_t type)
{
    return chunk.id == kFourCCList && chunk.size >= 4 && U32At(&bytes[chunk.data]) == type;
}

// The stream number of a movie chunk ("00db", "01wb"...), or -1.
int StreamOf(std::uint32_t id)
{
    // The first two characters of the id sit in its low bytes, so "01wb" gives tens '0', ones '1'
    // and stream 1, while "LIST" or "JUNK" give -1.
    const char tens = static_cast<char>(id & 0xFFu);
    const char ones = static_cast<char>((id >> 8) & 0xFFu);
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return -1;
    return (tens - '0') * 10 + (ones - '0');
}

// Scales 5 bits to 8.
std::uint8_t Expand5(unsigned value) { return static_cast<std::uint8_t>((value * 527u + 23u) >> 6); }

// 8-bit samples are unsigned around 128 and 16-bit ones are signed. Both map into [-1, 1): byte 0
// gives -1 and byte 255 gives 0.9921875.
float SampleAt(const std::uint8_t* block, std::uint16_t bits, std::uint32_t channel)
{
    if (bits == 8)
        return (block[channel] - 128) / 128.0f;
    return static_cast<std::int16_t>(U16At(block + channel * 2)) / 32768.0f;
}

} // namespace

// Stream numbers of the first picture and sound streams, -1 until one is found, and the count of
// strl lists so far, which is the number the next stream gets.
struct AviReader::Walk {
    int pictureStream = -1;
    int soundStream = -1;
    int streams = 0;
};

// Starts from a fresh reader so nothing of an earlier file survives. It keeps the bytes only under
// the size cap, which keeps every offset within 32 bits.
AviReadResult AviReader::Read(std::vector<std::uint8_t> bytes, std::string* error)
{
    *this = AviReader();
    if (!IsVideoFile(bytes.data(), bytes.size()) || bytes.size() > kMaxAviReaderBytes)
        return AviReadResult::NotAvi;
    m_bytes = std::move(bytes);
    const auto size = static_cast<std::uint32_t>(m_bytes.size());
    Chunk riff;
    // The top-level walk is bounded by the RIFF chunk's declared length, cut to the file's size.
    ChunkAt(m_bytes, 0, size, riff);
    // Offset 8 holds the form type, the first four data bytes of the RIFF chunk.
    if (U32At(&m_bytes[8]) != kFormAvi)
        return AviReadResult::NotAvi;
    Walk walk;
    bool headers = false;
    bool movie = false;
    Chunk chunk;
    for (std::uint32_t at = riff.data + 4; ChunkAt(m_bytes, at, riff.data + riff.size, chunk);
         at = chunk.next) {
        // Only the first hdrl list is read; any later one is skipped.
        if (!headers && IsList(m_bytes, chunk, kListHeaders))
            headers = ReadHeaders(chunk.data + 4, chunk.data + chunk.size, walk);
        else if (headers && !movie && IsList(m_bytes, chunk, kListMovie)) {
            // A movi list counts only after the headers, since AddChunk needs their stream
            // numbers. A movi before hdrl, and any movi after the first, is skipped.
            movie = true;
            ReadMovie(chunk.data + 4, chunk.data + chunk.size, walk, 0);
        }
        // Stops the walk if the offset did not move forward.
        if (chunk.next <= at)
            break;
    }
    if (!headers)
        return Damaged(error, "the video file has no stream headers");
    if (!movie)
        return Damaged(error, "the video file has no frames list");
    return AviReadResult::Read;
}

// Each strl list is counted in order, because a stream's number in movie chunk ids is its place
// among them; other chunks in hdrl are passed over.
bool AviReader::ReadHeaders(std::uint32_t at, std::uint32_t end, Walk& walk)
{
    Chunk chunk;
    for (; ChunkAt(m_bytes, at, end, chunk); at = chunk.next) {
        if (IsList(m_bytes, chunk, kListStream)) {
            ReadStream(chunk.data + 4, chunk.data + chunk.size, walk);
            // Counting after ReadStream means the first strl list is stream 0.
            ++walk.streams;
        }
        if (chunk.next <= at)
            break;
    }
    return true;
}

// Keeps only the first strh type and the first strf data, then claims the picture or sound slot if
// it is still free. A missing strf leaves the format null, and the stream is marked Other.
void AviReader::ReadStream(std::uint32_t at, std::uint32_t end, Walk& walk)
{
    std::uint32_t type = 0;
    const std::uint8_t* format = nullptr;
    std::uint32_t formatSize = 0;
    Chunk chunk;
    for (; ChunkAt(m_bytes, at, end, chunk); at = chunk.next) {
        if (chunk.id == kStreamHeader && chunk.size >= 4 && type == 0)
            type = U32At(&m_bytes[chunk.data]);
        else if (chunk.id == kStreamFormat && !format) {
            format = &m_bytes[chunk.data];
            formatSize = chunk.size;
        }
        if (chunk.next <= at)
            break;
    }
    // Streams after the first of each kind are ignored, and AddChunk drops their chunks because
    // their numbers do not match.
    if (type == kPictureStream && walk.pictureStream < 0) {
        walk.pictureStream = walk.streams;
        ReadPictureFormat(format, formatSize);
    } else if (type == kSoundStream && walk.soundStream < 0) {
        walk.soundStream = walk.streams;
        ReadSoundFormat(format, formatSize);
    }
}

// Marking Other first means each early return leaves the stream for another reader.
void AviReader::ReadPictureFormat(const std::uint8_t* format, std::uint32_t size)
{
    m_pictureState = AviStreamState::Other;
    if (!format || size < kBitmapHeaderSize)
        return;
    // Offsets within the bitmap header: width 4, height 8, bit count 14, compression 16.
    const auto width = static_cast<std::int32_t>(U32At(format + 4));
    const auto height = static_cast<std::int32_t>(U32At(format + 8));
    const std::uint16_t bits = U16At(format + 14);
    if (U32At(format + 16) != kUncompressedRgb || (bits != 16 && bits != 24 && bits != 32))
        return;
    // A negative height means rows run top-down; widening to 64 bits lets even the lowest int32 be
    // negated.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || rows == 0 || width > static_cast<std::int32_t>(kMaxVideoEdge) ||
        rows > static_cast<std::int64_t>(kMaxVideoEdge))
        return;
    m_picture.width = static_cast<std::uint32_t>(width);
    m_picture.height = static_cast<std::uint32_t>(rows);
    m_picture.bitsPerPixel = bits;
    m_picture.bottomUp = height > 0;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 9 bytes, stored as 12.
    m_picture.rowBytes = (m_picture.width * bits + 31u) / 32u * 4u;
    m_pictureState = AviStreamState::Uncompressed;
}

void AviReader::ReadSoundFormat(const std::uint8_t* format, std::uint32_t size)
{
    m_soundState = AviStreamState::Other;
    if (!format || size < kWaveFormatSize || U16At(format) != kWavePcm)
        return;
    AviSound sound;
    sound.channels = U16At(format + 2);
    sound.rate = U32At(format + 4);
    sound.blockAlign = U16At(format + 12);
    sound.bitsPerSample = U16At(format + 14);
    // Requiring blockAlign to equal channels × bits / 8 (4 for 16-bit stereo) guarantees the
    // nonzero divisor AddChunk and ReadSound rely on.
    if ((sound.bitsPerSample != 8 && sound.bitsPerSample != 16) || sound.channels == 0 ||
        sound.channels > kMaxSoundChannels || sound.rate == 0 || sound.rate > kMaxSoundRate ||
        sound.blockAlign != sound.channels * sound.bitsPerSample / 8)
        return;
    m_sound = sound;
    m_soundState = AviStreamState::Uncompressed;
}

// rec lists are entered at depth 0 and 1; a deeper one falls through as a chunk whose id gives no
// stream number. A chunk cut short by `end` is dropped, so a truncated file keeps only whole
// chunks.
void AviReader::ReadMovie(std::uint32_t at, std::uint32_t end, const Walk& walk, int depth)
{
    Chunk chunk;
    for (; ChunkAt(m_bytes, at, end, chunk); at = chunk.next) {
        if (IsList(m_bytes, chunk, kListRecord) && depth < kMaxMovieDepth)
            ReadMovie(chunk.data + 4, chunk.data + chunk.size, walk, depth + 1);
        else if (chunk.size == chunk.declared)
            AddChunk(chunk.id, Span{chunk.data, chunk.size}, walk);
        if (chunk.next <= at)
            break;
    }
}

void AviReader::AddChunk(std::uint32_t id, Span span, const Walk& walk)
{
    const int stream = StreamOf(id);
    if (stream < 0)
        return;
    // A frame must hold rowBytes × height bytes so CopyFrame never reads past it; shorter chunks
    // are dropped. An empty chunk reuses the previous frame's span, and one before any frame is
    // dropped.
    if (stream == walk.pictureStream && m_pictureState == AviStreamState::Uncompressed) {
        // An empty chunk repeats the frame before it.
        if (span.size == 0 && !m_frames.empty())
            m_frames.push_back(m_frames.back());
        else if (span.size >= static_cast<std::uint64_t>(m_picture.rowBytes) * m_picture.height)
            m_frames.push_back(span);
        return;
    }
    if (stream == walk.soundStream && m_soundState == AviStreamState::Uncompressed) {
        // Bytes short of a whole block are ignored: 1003 bytes of 4-byte blocks give 250 frames.
        const std::uint32_t frames = span.size / m_sound.blockAlign;
        if (frames == 0)
            return;
        // firstFrame is the running total, so spans stay in ascending order for ReadSound's binary
        // search.
        m_soundSpans.push_back(SoundSpan{span, m_soundFrames});
        m_soundFrames += frames;
    }
}

bool AviReader::CopyFrame(std::size_t index, std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                          std::uint32_t pitch) const
{
    // Each output row needs width × 4 bytes, so a smaller pitch is refused.
    if (index >= m_frames.size() || !pixels || width == 0 || height == 0 || pitch < width * 4u)
        return false;
    const std::uint8_t* frame = m_bytes.data() + m_frames[index].offset;
    const std::uint32_t bytesPerPixel = m_picture.bitsPerPixel / 8u;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Nearest pixel: scaling 240 source rows to 480, y 1 reads row 0 and y 479 reads row 239.
        // Columns are picked the same way.
        const auto sourceY =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * m_picture.height / height);
        // Bottom-up frames store the top row last.
        const std::uint32_t row = m_picture.bottomUp ? m_picture.height - 1 - sourceY : sourceY;
        const std::uint8_t* source = frame + static_cast<std::size_t>(row) * m_picture.rowBytes;
        std::uint8_t* out = pixels + static_cast<std::size_t>(y) * pitch;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const auto sourceX =
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * m_picture.width / width);
            const std::uint8_t* pixel = source + static_cast<std::size_t>(sourceX) * bytesPerPixel;
            // 16-bit pixels hold blue in the low 5 bits, then green, then red, and bit 15 is
            // unused. Expand5 maps 31 to (16337 + 23) >> 6 = 255 and 16 to 132.
            if (bytesPerPixel == 2) {
                const std::uint16_t value = U16At(pixel);
                out[0] = Expand5(value & 31u);
                out[1] = Expand5((value >> 5) & 31u);
                out[2] = Expand5((value >> 10) & 31u);
            } else {
                // 24- and 32-bit pixels store blue, green, red first, the same byte order as the
                // output, and alpha is always written as 0xFF.
                out[0] = pixel[0];
                out[1] = pixel[1];
                out[2] = pixel[2];
            }
            out[3] = 0xFF;
        }
    }
    return true;
}

std::uint32_t AviReader::ReadSound(std::uint64_t first, std::int16_t* out, std::uint32_t frames) const
{
    // Since first is below the total, there is at least one span and the first one starts at frame
    // 0, so upper_bound never returns begin and the decrement below stays in range.
    if (!out || first >= m_soundFrames)
        return 0;
    // The last span that starts at or before `first`.
    auto span =
        std::upper_bound(m_soundSpans.begin(), m_soundSpans.end(), first,
                         [](std::uint64_t frame, const SoundSpan& s) { return frame < s.firstFrame; });
    --span;
    const std::uint32_t channels = SoundChannelsOut();
    std::uint32_t done = 0;
    for (; span != m_soundSpans.end() && done < frames; ++span) {
        const std::uint64_t spanFrames = span->bytes.size / m_sound.blockAlign;
        // from is nonzero only in the first span; after that, first + done equals the span's
        // firstFrame.
        const std::uint64_t from = first + done - span->firstFrame;
        const std::uint64_t take = std::min<std::uint64_t>(spanFrames - from, frames - done);
        const std::uint8_t* block = m_bytes.data() + span->bytes.offset + from * m_sound.blockAlign;
        for (std::uint64_t i = 0; i < take; ++i, block += m_sound.blockAlign)
            for (std::uint32_t c = 0; c < channels; ++c) {
                // Mono gives one output channel; stereo or more gives two, read from stored
                // channels 0 and 1.
                const std::uint32_t stored = std::min<std::uint32_t>(c, m_sound.channels - 1u);
                // Scaling by 32768 restores 16-bit samples exactly, and 8-bit 255 becomes 32512;
                // the clamp keeps the output in int16 range.
                const float value = SampleAt(block, m_sound.bitsPerSample, stored);
                *out++ = static_cast<std::int16_t>(std::clamp(value * 32768.0f, -32768.0f, 32767.0f));
            }
        done += static_cast<std::uint32_t>(take);
    }
    // Fewer than `frames` when the sound ends first.
    return done;
}

AviReadResult ReadAviFile(const std::string& hostPath, AviReader& reader, std::string* error)
{
    std::FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (!file)
        return AviReadResult::NotAvi;
    // The 12-byte type check happens before reading the whole file. The size comes from seeking to
    // the end. An empty or oversized file, or any failed read or seek, gives NotAvi, and the file
    // is closed before parsing.
    std::vector<std::uint8_t> bytes(12);
    bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                IsVideoFile(bytes.data(), bytes.size()) && std::fseek(file, 0, SEEK_END) == 0;
    const long size = read ? std::ftell(file) : -1;
    read = size > 0 && static_cast<std::uint64_t>(size) <= kMaxAviReaderBytes &&
           std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!read)
        return AviReadResult::NotAvi;
    return reader.Read(std::move(bytes), error);
}

} // namespace platform
