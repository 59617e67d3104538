/*
 * Opens a video and gives out its frames scaled into 32-bit rows of a fixed size. Open tries the
 * built-in AVI reader first. Only when that reader cannot serve the picture does Open take the
 * shared FFmpeg functions and set up the format, codec, frames and packet. ReadFrame then either
 * copies straight from the reader, or calls DecodeNext until the wanted index is reached and
 * scales the newest frame with a cached scaler. m_current, m_draining and m_ended carry the decode
 * position from call to call, and Rewind resets them so that an earlier index is reached by
 * decoding forward again.
 */
#include "platform/VideoDecoder.h"

#include "platform/AviReader.h"
#include "platform/VideoFunctions.h"

#include <algorithm>

namespace platform {
namespace {

// The zeroed buffer is already an ended empty string before av_strerror fills it.
std::string ErrorText(const VideoFunctions& av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof(text));
    return text;
}

// Stores the reason only where the caller gave a place for it. The callers in Open drop the false
// and return null.
bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& hostPath, std::uint32_t width,
                                                 std::uint32_t height, std::string* error)
{
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
    decoder->m_width = width;
    decoder->m_height = height;
    // The size is stored before this check, and m_av is still null here, so the destructor of the
    // rejected decoder frees nothing.
    if (width == 0 || height == 0) {
        Fail(error, "no frame size");
        return nullptr;
    }
    auto reader = std::make_unique<AviReader>();
    // Damaged ends the open at once, with no try through the libraries.
    const AviReadResult read = ReadAviFile(hostPath, *reader, error);
    if (read == AviReadResult::Damaged)
        return nullptr;
    // The reader serves the file only when it read the file and the picture stream is not Other.
    // Absent means a readable file with no video, which fails rather than falling back to FFmpeg.
    if (read == AviReadResult::Read && reader->PictureState() != AviStreamState::Other) {
        if (reader->PictureState() == AviStreamState::Absent) {
            Fail(error, "the file holds no video");
            return nullptr;
        }
        // On this path m_av stays null, so the libraries never load for this file.
        decoder->m_raw = std::move(reader);
        return decoder;
    }
    // Freed before the libraries load; from here the file goes only through FFmpeg.
    reader.reset();
    decoder->m_av = AcquireVideoLibrary(error);
    if (!decoder->m_av)
        return nullptr;
    const VideoFunctions& av = *decoder->m_av;
    // From here m_av is set, so on any failure below the unique_ptr's destructor releases whatever
    // has been set up so far.
    int result = av.avformat_open_input(&decoder->m_format, hostPath.c_str(), nullptr, nullptr);
    if (result < 0) {
        Fail(error, "the file does not open: " + ErrorText(av, result));
        return nullptr;
    }
    result = av.avformat_find_stream_info(decoder->m_format, nullptr);
    if (result < 0) {
        Fail(error, "the file's streams cannot be read: " + ErrorText(av, result));
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    // Gives the index of the video stream FFmpeg ranks best, and that stream's decoder in codec; a
    // negative index means there is none.
    decoder->m_stream = av.av_find_best_stream(decoder->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (decoder->m_stream < 0 || !codec) {
        Fail(error, "the file holds no video the libraries decode");
        return nullptr;
    }
    // The context takes the stream's parameters before it opens, so the decoder matches how the
    // stream was coded.
    decoder->m_codec = av.avcodec_alloc_context3(codec);
    if (!decoder->m_codec ||
        av.avcodec_parameters_to_context(decoder->m_codec,
                                         decoder->m_format->streams[decoder->m_stream]->codecpar) < 0 ||
        av.avcodec_open2(decoder->m_codec, codec, nullptr) < 0) {
        Fail(error, "the video's decoder does not open");
        return nullptr;
    }
    // Two frames: m_frame keeps the last picture while m_decoded takes the next one (see
    // DecodeNext).
    decoder->m_frame = av.av_frame_alloc();
    decoder->m_decoded = av.av_frame_alloc();
    decoder->m_packet = av.av_packet_alloc();
    if (!decoder->m_frame || !decoder->m_decoded || !decoder->m_packet) {
        Fail(error, "out of memory");
        return nullptr;
    }
    return decoder;
}

VideoDecoder::~VideoDecoder()
{
    // Null when the libraries did not load, and nothing else was made.
    if (!m_av)
        return;
    m_av->sws_freeContext(m_scaler);
    m_av->av_packet_free(&m_packet);
    m_av->av_frame_free(&m_frame);
    m_av->av_frame_free(&m_decoded);
    m_av->avcodec_free_context(&m_codec);
    m_av->avformat_close_input(&m_format);
}

// Seeks the video stream to the keyframe at or before timestamp 0 and flushes the frames the codec
// holds. With m_current set to -1, the next frame decoded counts as frame 0.
bool VideoDecoder::Rewind()
{
    if (m_av->av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    m_av->avcodec_flush_buffers(m_codec);
    m_current = -1;
    m_draining = false;
    m_ended = false;
    return true;
}

// Alternates between asking for a frame and feeding a packet. EAGAIN means the codec needs another
// packet; at the end of the input, one null packet tells the codec to give out what it still
// holds.
bool VideoDecoder::DecodeNext()
{
    while (!m_ended) {
        // Received into a frame of its own: a call that finds nothing
        // clears the frame it is given, and the last frame must stay.
        const int received = m_av->avcodec_receive_frame(m_codec, m_decoded);
        if (received == 0) {
            m_av->av_frame_unref(m_frame);
            m_av->av_frame_move_ref(m_frame, m_decoded);
            ++m_current;
            return true;
        }
        // Any error other than EAGAIN, or EAGAIN once draining, ends decoding. m_ended then stops
        // every later call until Rewind.
        if (received != AVERROR(EAGAIN) || m_draining) {
            m_ended = true;
            break;
        }
        const int read = m_av->av_read_frame(m_format, m_packet);
        if (read < 0) {
            // Out of packets: what the decoder still holds comes next.
            m_draining = true;
            m_av->avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are dropped without decoding.
        if (m_packet->stream_index == m_stream)
            m_av->avcodec_send_packet(m_codec, m_packet);
        m_av->av_packet_unref(m_packet);
    }
    return false;
}

bool VideoDecoder::ReadFrame(std::uint32_t index, std::uint8_t* pixels, std::uint32_t pitch)
{
    if (!pixels)
        return false;
    // Raw frames are reached directly by index, and an index past the end is clamped. For example,
    // index 10 of a 4-frame file copies frame 3.
    if (m_raw) {
        if (m_raw->FrameCount() == 0)
            return false;
        const std::size_t last = m_raw->FrameCount() - 1;
        return m_raw->CopyFrame(std::min<std::size_t>(index, last), pixels, m_width, m_height, pitch);
    }
    // An earlier frame needs the file started over. For example, at frame 5 a request for frame 2
    // rewinds and then decodes frames 0, 1 and 2.
    if (static_cast<std::int64_t>(index) < m_current && !Rewind())
        return false;
    // Stops at the index or at the end of the stream; at the end m_frame still holds the last
    // frame, so a later index shows that frame.
    while (m_current < static_cast<std::int64_t>(index) && DecodeNext()) {
    }
    // Still -1 means not one frame was decoded since Open or the last Rewind.
    if (m_current < 0)
        return false;
    // The cached context is kept while the source size, the source format and the target stay the
    // same, and is rebuilt when any of them changes.
    m_scaler = m_av->sws_getCachedContext(m_scaler, m_frame->width, m_frame->height,
                                          static_cast<AVPixelFormat>(m_frame->format),
                                          static_cast<int>(m_width), static_cast<int>(m_height),
                                          AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    // The packed output uses one plane only; pitch lets rows be wider than width times 4 bytes.
    std::uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    const int pitches[4] = {static_cast<int>(pitch), 0, 0, 0};
    m_av->sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, pitches);
    return true;
}

} // namespace platform
