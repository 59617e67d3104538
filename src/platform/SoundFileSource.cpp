#include "platform/PcmSource.h"

#include "platform/OggVorbisHeaders.h"
#include "platform/SampleConversion.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Frames decoded per call into the source's own buffer, which is sized once
// so that streaming a track never allocates.
constexpr std::uint32_t kBlockFrames = 4096;

// Block-coded encodings fill their last block up with whatever the coder
// makes of nothing; a WAVE file's "fact" chunk says how many frames are
// real. Other encodings' data holds exactly their frames.
bool PadsItsLastBlock(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX)
        return false;
    const int encoding = format & SF_FORMAT_SUBMASK;
    return encoding == SF_FORMAT_GSM610 || encoding == SF_FORMAT_IMA_ADPCM || encoding == SF_FORMAT_MS_ADPCM;
}

// The frame count a "fact" chunk states; 0 when there is none to read.
std::uint32_t FactFrames(SNDFILE* file)
{
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, "fact", 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
    SF_CHUNK_INFO found{};
    if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR || found.datalen < 4)
        return 0;
    unsigned char bytes[4] = {};
    found.data = bytes;
    found.datalen = sizeof(bytes);
    if (sf_get_chunk_data(chunk, &found) != SF_ERR_NO_ERROR)
        return 0;
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool KnowsItsLength(const SF_INFO& info) { return info.frames > 0 && info.frames < SF_COUNT_MAX; }

// Where decoding stops short of what the decoder would give: at the
// "fact" chunk's count where the last block is padded. -1 for no cut.
sf_count_t RealEnd(SNDFILE* file, const SF_INFO& info)
{
    if (!KnowsItsLength(info) || !PadsItsLastBlock(info.format))
        return -1;
    const std::uint32_t stated = FactFrames(file);
    return stated > 0 && stated < info.frames ? static_cast<sf_count_t>(stated) : -1;
}

// Samples are decoded to floating point whatever the file stores (double
// precision, which holds 32-bit PCM exactly) and rounded to 16 bits here,
// so every encoding and any peak past full scale comes out on one scale,
// clipped rather than wrapped.
class SoundFileSource final : public PcmSource {
  public:
    SoundFileSource(SNDFILE* file, const SF_INFO& info, const std::string& path)
        : m_file(file), m_info(info), m_path(path), m_end(RealEnd(file, info)),
          m_decoded(static_cast<std::size_t>(kBlockFrames) * static_cast<std::size_t>(info.channels))
    {
    }
    ~SoundFileSource() override { sf_close(m_file); }

    std::uint32_t GetRate() const override { return static_cast<std::uint32_t>(m_info.samplerate); }
    std::uint32_t GetChannels() const override { return m_info.channels == 1 ? 1u : 2u; }
    std::int64_t GetFrames() const override
    {
        if (m_end >= 0)
            return m_end;
        return KnowsItsLength(m_info) ? m_info.frames : 0;
    }

    std::uint32_t Read(std::int16_t* out, std::uint32_t frames) override
    {
        std::uint32_t done = 0;
        while (done < frames) {
            const std::uint32_t want = Wanted(frames - done);
            if (want == 0)
                break;
            const sf_count_t got = sf_readf_double(m_file, m_decoded.data(), want);
            if (got <= 0)
                break;
            Convert(out + static_cast<std::size_t>(done) * GetChannels(), static_cast<std::uint32_t>(got));
            done += static_cast<std::uint32_t>(got);
            m_position += got;
            if (got < want)
                break;
        }
        return done;
    }

    bool Seek(std::int64_t frame) override
    {
        if (frame < 0)
            return false;
        const sf_count_t at = sf_seek(m_file, frame, SEEK_SET);
        if (at >= 0) {
            m_position = at;
            return true;
        }
        return !m_info.seekable && Restart() && Skip(frame);
    }

  private:
    // libsndfile cannot seek in some encodings (GSM 6.10 among them): the
    // file is opened afresh, which is what a looping track's restart needs.
    bool Restart()
    {
        SF_INFO info{};
        SNDFILE* again = sf_open(m_path.c_str(), SFM_READ, &info);
        if (!again)
            return false;
        if (info.channels != m_info.channels || info.samplerate != m_info.samplerate) {
            sf_close(again);
            return false;
        }
        sf_close(m_file);
        m_file = again;
        m_position = 0;
        return true;
    }

    // Decodes and drops frames up to `frame`.
    bool Skip(std::int64_t frame)
    {
        while (m_position < frame) {
            const std::uint32_t want =
                Wanted(static_cast<std::uint32_t>(std::min<std::int64_t>(frame - m_position, kBlockFrames)));
            if (want == 0 || sf_readf_double(m_file, m_decoded.data(), want) != want)
                return false;
            m_position += want;
        }
        return true;
    }

    // How many frames the next decode may take: at most a block, and
    // nothing past the real end.
    std::uint32_t Wanted(std::uint32_t left) const
    {
        sf_count_t want = std::min<sf_count_t>(left, kBlockFrames);
        if (m_end >= 0)
            want = std::min<sf_count_t>(want, std::max<sf_count_t>(m_end - m_position, 0));
        return static_cast<std::uint32_t>(want);
    }

    // Wider layouts keep their front pair.
    void Convert(std::int16_t* out, std::uint32_t frames) const
    {
        const auto channels = static_cast<std::size_t>(m_info.channels);
        const std::size_t kept = GetChannels();
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < kept; ++c)
                out[i * kept + c] = ToSample16(m_decoded[i * channels + c]);
    }

    SNDFILE* m_file;
    SF_INFO m_info;
    std::string m_path;
    sf_count_t m_end;
    sf_count_t m_position = 0;
    std::vector<double> m_decoded;
};

} // namespace

std::unique_ptr<PcmSource> OpenSoundFile(const std::string& hostPath, std::string* error)
{
    if (!OggVorbisHeadersDecode(hostPath, error))
        return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open(hostPath.c_str(), SFM_READ, &info);
    if (!file) {
        if (error)
            *error = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        if (error)
            *error = "the decoder reports an unplayable layout";
        return nullptr;
    }
    return std::make_unique<SoundFileSource>(file, info, hostPath);
}

} // namespace platform
