/*
 * Gives the sound of a video file as 16-bit PCM. OpenVideoSound hands uncompressed AVI sound to
 * the built-in reader and decodes every other file with VideoSoundSource, through the shared
 * FFmpeg functions. That source decodes one frame at a time into m_pending: SampleOf turns each
 * sample into a value around -1..1, and Convert clamps and scales it to 16 bits. Read drains
 * m_pending before it asks DecodeNext for more, and Seek always starts over and reads forward.
 */
#include "platform/PcmSource.h"

#include "platform/AviReader.h"
#include "platform/VideoFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// One sample of a decoded frame as a value in -1..1.
float SampleOf(const VideoFunctions& av, const AVFrame& frame, int channel, int index)
{
    // Planar formats keep one plane per channel, indexed by sample. Packed formats interleave the
    // channels in plane 0, so in stereo sample 3 of channel 1 is at 3*2+1 = 7.
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av.av_sample_fmt_is_planar(format) != 0;
    const int channels = frame.ch_layout.nb_channels;
    const std::uint8_t* plane = frame.extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    // The packed form of the format lets one switch read both layouts; for example, FLTP is read
    // as FLT.
    switch (av.av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit is centred on 128: 0 gives -1, and 255 gives 127/128.
        return (plane[at] - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16: {
        std::int16_t value;
        // memcpy reads the bytes whatever the alignment of the plane.
        std::memcpy(&value, plane + at * 2, 2);
        // Dividing by 32768 maps -32768 to exactly -1, while 32767 comes out just under 1.
        return value / 32768.0f;
    }
    case AV_SAMPLE_FMT_S32: {
        std::int32_t value;
        std::memcpy(&value, plane + at * 4, 4);
        // The division is done in double, which holds every 32-bit value exactly.
        return static_cast<float>(value / 2147483648.0);
    }
    case AV_SAMPLE_FMT_FLT: {
        float value;
        std::memcpy(&value, plane + at * 4, 4);
        // Float and double samples pass through unscaled and may lie outside -1..1; Convert clamps
        // them.
        return value;
    }
    case AV_SAMPLE_FMT_DBL: {
        double value;
        std::memcpy(&value, plane + at * 8, 8);
        return static_cast<float>(value);
    }
    // Any other packed format gives silence.
    default:
        return 0.0f;
    }
}

class VideoSoundSource final : public PcmSource {
  public:
    ~VideoSoundSource() override
    {
        if (!m_av)
            return;
        m_av->av_packet_free(&m_packet);
        m_av->av_frame_free(&m_frame);
        m_av->avcodec_free_context(&m_codec);
        m_av->avformat_close_input(&m_format);
    }

    // Each failure returns with the members only partly set. m_av is set first, so the destructor
    // still releases them.
    bool Open(const std::string& hostPath, std::string* error)
    {
        m_av = AcquireVideoLibrary(error);
        if (!m_av)
            return false;
        if (m_av->avformat_open_input(&m_format, hostPath.c_str(), nullptr, nullptr) < 0 ||
            m_av->avformat_find_stream_info(m_format, nullptr) < 0)
            return Fail(error, "the file's streams cannot be read");
        const AVCodec* codec = nullptr;
        m_stream = m_av->av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return Fail(error, "the file holds no sound the libraries decode");
        m_codec = m_av->avcodec_alloc_context3(codec);
        if (!m_codec ||
            m_av->avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) < 0 ||
            m_av->avcodec_open2(m_codec, codec, nullptr) < 0)
            return Fail(error, "the sound's decoder does not open");
        m_frame = m_av->av_frame_alloc();
        m_packet = m_av->av_packet_alloc();
        if (!m_frame || !m_packet)
            return Fail(error, "out of memory");
        // The output is mono only for a mono stream; anything wider is cut to its first two
        // channels in Convert.
        m_channels = m_codec->ch_layout.nb_channels == 1 ? 1u : 2u;
        if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels < 1)
            return Fail(error, "the sound has no rate or no channels");
        return true;
    }

    std::uint32_t GetRate() const override { return static_cast<std::uint32_t>(m_codec->sample_rate); }
    std::uint32_t GetChannels() const override { return m_channels; }
    std::int64_t GetFrames() const override
    {
        const AVStream* stream = m_format->streams[m_stream];
        if (stream->duration <= 0)
            return 0;
        // Converts the stream's duration from its time base to samples. For example, 90000 ticks
        // at 1/90000 s and 44100 Hz give 44100 frames. A duration that is unknown or not positive
        // gives 0.
        return m_av->av_rescale_q(stream->duration, stream->time_base, AVRational{1, m_codec->sample_rate});
    }

    std::uint32_t Read(std::int16_t* out, std::uint32_t frames) override
    {
        std::uint32_t done = 0;
        while (done < frames) {
            // m_pending is refilled only once it is fully used, and DecodeNext puts m_pendingAt
            // back to 0.
            if (m_pendingAt >= m_pending.size() && !DecodeNext())
                break;
            // Counts whole frames left; for example, 10 samples left in stereo are 5 frames.
            const std::size_t available = (m_pending.size() - m_pendingAt) / m_channels;
            const std::size_t take = std::min<std::size_t>(available, frames - done);
            std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingAt), take * m_channels,
                        out + static_cast<std::size_t>(done) * m_channels);
            m_pendingAt += take * m_channels;
            done += static_cast<std::uint32_t>(take);
        }
        return done;
    }

    // Starts over and skips to the frame: the sound of a video is short.
    bool Seek(std::int64_t frame) override
    {
        // Every seek goes back to the keyframe at or before timestamp 0 and drops what is
        // buffered, whatever the target.
        if (m_av->av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        m_av->avcodec_flush_buffers(m_codec);
        m_pending.clear();
        m_pendingAt = 0;
        m_draining = false;
        m_ended = false;
        // The samples of skipped frames land in this scratch buffer, 4096 frames at a time. A
        // stream shorter than the target ends the skip at its end.
        std::vector<std::int16_t> skipped(4096 * m_channels);
        while (frame > 0) {
            const auto step = static_cast<std::uint32_t>(std::min<std::int64_t>(frame, 4096));
            const std::uint32_t got = Read(skipped.data(), step);
            if (got == 0)
                break;
            frame -= got;
        }
        return true;
    }

  private:
    static bool Fail(std::string* error, const char* text)
    {
        if (error)
            *error = text;
        return false;
    }

    // Decodes the next frame into m_pending as 16-bit samples.
    bool DecodeNext()
    {
        while (!m_ended) {
            // A received frame is converted at once. On EAGAIN another packet is fed; when packets
            // run out, one null packet drains the codec.
            const int received = m_av->avcodec_receive_frame(m_codec, m_frame);
            if (received == 0) {
                Convert();
                return true;
            }
            // Once draining, EAGAIN means nothing more will come, so it ends the stream like an
            // error does.
            if (received != AVERROR(EAGAIN) || m_draining) {
                m_ended = true;
                break;
            }
            if (m_av->av_read_frame(m_format, m_packet) < 0) {
                m_draining = true;
                m_av->avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            // Packets of other streams, such as video, are dropped.
            if (m_packet->stream_index == m_stream)
                m_av->avcodec_send_packet(m_codec, m_packet);
            m_av->av_packet_unref(m_packet);
        }
        return false;
    }

    void Convert()
    {
        // m_pending is resized to hold exactly this frame, interleaved; for example, 1024 samples
        // in stereo take 2048 slots.
        const int count = m_frame->nb_samples;
        m_pending.resize(static_cast<std::size_t>(count) * m_channels);
        m_pendingAt = 0;
        const int wide = m_frame->ch_layout.nb_channels;
        for (int i = 0; i < count; ++i)
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                // A frame with fewer channels than m_channels repeats its last channel; for
                // example, a mono frame fills both stereo slots from channel 0.
                const float value =
                    SampleOf(*m_av, *m_frame, std::min<int>(static_cast<int>(c), wide - 1), i);
                // NaN or infinity becomes silence. Values past full scale are clipped, so 1.5
                // becomes 32767 and -1.0 becomes -32767.
                const float clamped = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
                m_pending[static_cast<std::size_t>(i) * m_channels + c] =
                    static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
            }
        // Releases the frame's buffers once they are copied, so the next receive starts from an
        // empty frame.
        m_av->av_frame_unref(m_frame);
    }

    // Keeps the libraries loaded for as long as the sound plays.
    std::shared_ptr<const VideoFunctions> m_av;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    // Set by Open to 1 or 2.
    std::uint32_t m_channels = 2;
    std::vector<std::int16_t> m_pending;
    // The index of the next unread sample in m_pending, counted in samples rather than frames.
    std::size_t m_pendingAt = 0;
    // Set once the null packet has been sent.
    bool m_draining = false;
    bool m_ended = false;
};

} // namespace

// A Damaged file gets no try through FFmpeg. A read file goes to the AVI reader when its sound is
// uncompressed and fails when it has no sound. Any other case, such as compressed sound or a file
// the reader did not read, goes to FFmpeg.
std::unique_ptr<PcmSource> OpenVideoSound(const std::string& hostPath, std::string* error)
{
    auto reader = std::make_unique<AviReader>();
    const AviReadResult read = ReadAviFile(hostPath, *reader, error);
    if (read == AviReadResult::Damaged)
        return nullptr;
    if (read == AviReadResult::Read && reader->SoundState() == AviStreamState::Uncompressed)
        return MakeAviSound(std::move(reader));
    if (read == AviReadResult::Read && reader->SoundState() == AviStreamState::Absent) {
        if (error)
            *error = "the file holds no sound";
        return nullptr;
    }
    // The reader is freed before the libraries load.
    reader.reset();
    auto source = std::make_unique<VideoSoundSource>();
    if (!source->Open(hostPath, error))
        return nullptr;
    return source;
}

} // namespace platform
