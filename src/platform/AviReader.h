#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Uncompressed RIFF "AVI " files read without FFmpeg: frames of RGB rows
// and PCM sound, which is all the game's own videos hold. Loading FFmpeg's
// libraries for them would cost far more memory than the files do; other
// files go to FFmpeg as before.
namespace platform {

class PcmSource;

enum class AviReadResult : std::uint8_t {
    Read,    // an AVI file whose streams are described below
    NotAvi,  // not a RIFF "AVI " file, or too large to hold: another reader's
    Damaged, // an AVI file whose chunks do not hold together
};

// What the reader makes of a file's first stream of a kind.
enum class AviStreamState : std::uint8_t {
    Absent,
    Uncompressed, // this reader serves it
    Other,        // compressed, or a layout left to FFmpeg
};

struct AviPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerPixel = 0; // 16 (X1R5G5B5), 24 or 32
    bool bottomUp = true;
    std::uint32_t rowBytes = 0;
};

struct AviSound {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;      // as stored; reads give the front pair at most
    std::uint16_t bitsPerSample = 0; // 8 or 16
    std::uint16_t blockAlign = 0;
};

class AviReader {
  public:
    // Takes the file's bytes and finds its streams and their chunks. The
    // frames and sound of a file cut short are those it still holds whole.
    AviReadResult Read(std::vector<std::uint8_t> bytes, std::string* error);

    AviStreamState PictureState() const { return m_pictureState; }
    const AviPicture& GetPicture() const { return m_picture; }
    std::size_t FrameCount() const { return m_frames.size(); }
    // Writes frame `index` as X8R8G8B8 rows of the given size, `pitch`
    // bytes apart, taking the nearest pixel when the sizes differ. False
    // when there is no such frame.
    bool CopyFrame(std::size_t index, std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                   std::uint32_t pitch) const;

    AviStreamState SoundState() const { return m_soundState; }
    const AviSound& GetSound() const { return m_sound; }
    std::uint64_t SoundFrames() const { return m_soundFrames; }
    // 1 or 2.
    std::uint32_t SoundChannelsOut() const { return m_sound.channels == 1 ? 1u : 2u; }
    // Copies up to `frames` sound frames from `first` on as 16-bit samples
    // of SoundChannelsOut() channels; how many there were.
    std::uint32_t ReadSound(std::uint64_t first, std::int16_t* out, std::uint32_t frames) const;

  private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct SoundSpan {
        Span bytes;
        std::uint64_t firstFrame = 0;
    };
    struct Walk;

    bool ReadHeaders(std::uint32_t at, std::uint32_t end, Walk& walk);
    void ReadStream(std::uint32_t at, std::uint32_t end, Walk& walk);
    void ReadPictureFormat(const std::uint8_t* format, std::uint32_t size);
    void ReadSoundFormat(const std::uint8_t* format, std::uint32_t size);
    void ReadMovie(std::uint32_t at, std::uint32_t end, const Walk& walk, int depth);
    void AddChunk(std::uint32_t id, Span span, const Walk& walk);

    std::vector<std::uint8_t> m_bytes;
    AviStreamState m_pictureState = AviStreamState::Absent;
    AviPicture m_picture;
    std::vector<Span> m_frames;
    AviStreamState m_soundState = AviStreamState::Absent;
    AviSound m_sound;
    std::vector<SoundSpan> m_soundSpans;
    std::uint64_t m_soundFrames = 0;
};

// Files larger than this are left to FFmpeg, which streams them.
constexpr std::uint64_t kMaxAviReaderBytes = 256u * 1024u * 1024u;

// Reads a file whole into `reader`. NotAvi also for a file that does not
// open or is larger than kMaxAviReaderBytes.
AviReadResult ReadAviFile(const std::string& hostPath, AviReader& reader, std::string* error);

// The sound of a file the reader holds, when its SoundState is Uncompressed.
std::unique_ptr<PcmSource> MakeAviSound(std::unique_ptr<AviReader> reader);

} // namespace platform
