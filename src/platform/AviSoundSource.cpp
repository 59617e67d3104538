/*
 * Serves an AviReader's uncompressed sound as a PcmSource. The source owns the reader, reports its
 * rate, output channel count and frame total, and reads from a position it advances only by the
 * frames actually copied.
 */
#include "platform/AviReader.h"
#include "platform/PcmSource.h"

namespace platform {
namespace {

class AviSoundSource final : public PcmSource {
  public:
    explicit AviSoundSource(std::unique_ptr<AviReader> reader) : m_reader(std::move(reader)) {}

    std::uint32_t GetRate() const override { return m_reader->GetSound().rate; }
    std::uint32_t GetChannels() const override { return m_reader->SoundChannelsOut(); }
    std::int64_t GetFrames() const override { return static_cast<std::int64_t>(m_reader->SoundFrames()); }

    std::uint32_t Read(std::int16_t* out, std::uint32_t frames) override
    {
        // ReadSound returns 0 once the position is at or past the end, so reads after a far seek
        // find nothing.
        const std::uint32_t read = m_reader->ReadSound(m_position, out, frames);
        m_position += read;
        return read;
    }

    // Past the end the next read finds nothing, as at the end.
    bool Seek(std::int64_t frame) override
    {
        if (frame < 0)
            return false;
        m_position = static_cast<std::uint64_t>(frame);
        return true;
    }

  private:
    std::unique_ptr<AviReader> m_reader;
    std::uint64_t m_position = 0;
};

} // namespace

// Null when there is no reader or its sound is not Uncompressed PCM.
std::unique_ptr<PcmSource> MakeAviSound(std::unique_ptr<AviReader> reader)
{
    if (!reader || reader->SoundState() != AviStreamState::Uncompressed)
        return nullptr;
    return std::make_unique<AviSoundSource>(std::move(reader));
}

} // namespace platform
