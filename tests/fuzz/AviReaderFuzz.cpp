// Uncompressed AVI files as the built-in reader takes them: the chunks and
// stream formats, every frame drawn at its own size and at another, and
// the sound read through and sought.
#include "FuzzSupport.h"

#include "platform/AviReader.h"
#include "platform/PcmSource.h"
#include "support/VideoFiles.h"

using namespace platform;

std::vector<std::string> FuzzSeeds()
{
    return SeedsOf({videofiles::UncompressedAvi(4, 3, 3, 24, false, 40),
                    videofiles::UncompressedAvi(3, 2, 2, 32, true, 0),
                    videofiles::UncompressedAvi(5, 1, 2, 16, false, 7)});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto reader = std::make_unique<AviReader>();
    if (reader->Read(std::vector<std::uint8_t>(data, data + size), nullptr) != AviReadResult::Read)
        return 0;
    if (reader->PictureState() == AviStreamState::Uncompressed) {
        const AviPicture& picture = reader->GetPicture();
        // A picture larger than this is read at the smaller size only.
        const bool small = static_cast<std::uint64_t>(picture.width) * picture.height <= 256u * 256u;
        std::vector<std::uint8_t> pixels(small ? picture.width * picture.height * 4u : 0u);
        std::vector<std::uint8_t> other(7 * 5 * 4);
        for (std::size_t frame = 0; frame < reader->FrameCount() && frame < 16; ++frame) {
            if (small)
                reader->CopyFrame(frame, pixels.data(), picture.width, picture.height, picture.width * 4);
            reader->CopyFrame(frame, other.data(), 7, 5, 7 * 4);
        }
    }
    std::unique_ptr<PcmSource> sound = MakeAviSound(std::move(reader));
    if (!sound)
        return 0;
    std::vector<std::int16_t> samples(2 * 1000);
    for (int reads = 0; reads < 16 && sound->Read(samples.data(), 1000) > 0; ++reads) {
    }
    if (sound->Seek(sound->GetFrames() / 2))
        sound->Read(samples.data(), 1000);
    return 0;
}
