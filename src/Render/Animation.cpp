/*
 * Loads an animation's frame block from a file reader and maps elapsed time to frames. Load runs a
 * BlockReader over the header and each frame, checking every count against the bytes left before
 * it is used and logging why a block was rejected. Frames are built aside and taken, with the
 * frame time, duration and bounds, only when all succeed. With m_skipData set, the same checks run
 * but the bytes are only read past. Each animation lists itself with the cache while it lives.
 */
#include "Render/Animation.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Render/AnimationCache.h"
#include "Render/RenderImports.h"
#include "core/FileReader.h"
#include "core/Log.h"
#include "platform/VectorMath.h"

namespace {

const float kRateToSeconds = 0.00041666668f; // 1 / 2400
const std::uint32_t kCountSize = 4;          // an int32 count
const std::uint32_t kVertexSize = sizeof(CPMeshVertex);
const std::uint32_t kIndexSize = sizeof(std::uint16_t);

// Where the running box starts: far outside any mesh, and lopsided in y,
// as the stored bounds of existing data expect.
const Vector3 kStartMinimum{5000000.0f, 5000000.0f, 5000000.0f};
const Vector3 kStartMaximum{-500000.0f, -5000000.0f, -500000.0f};

// Reads the block frame by frame, checking each count against the bytes
// left before it is believed. Frames are kept only when `frames` is given.
class BlockReader {
  public:
    BlockReader(CPFileReader& reader, const std::string& animation) : m_reader(reader), m_animation(animation)
    {
    }

    bool ReadHeader(std::int32_t& frameCount, float& rate)
    {
        // The header is an int32 frame count followed by a float rate.
        if (!HasBytes(2 * kCountSize, "its header"))
            return false;
        frameCount = m_reader.ReadInt();
        rate = m_reader.ReadFloat();
        if (frameCount < 0)
            return Fail("a negative frame count (" + std::to_string(frameCount) + ")");
        // Every frame holds at least its two counts.
        if (static_cast<std::uint64_t>(frameCount) * 2 * kCountSize > m_reader.GetRemaining())
            return Fail(std::to_string(frameCount) + " frames, more than the " +
                        std::to_string(m_reader.GetRemaining()) + " bytes left can hold");
        // An infinite or not-a-number rate is refused here, before it can reach the frame time.
        if (!std::isfinite(rate))
            return Fail("a frame rate that is not a number");
        return true;
    }

    bool ReadFrame(int k, CPAnimationFrame* frame)
    {
        std::int32_t vertexCount = 0;
        if (!ReadCount(k, "vertex", kVertexSize, vertexCount))
            return false;
        if (frame) {
            // The count was checked against the bytes left, so this allocation is bounded by the
            // data's size.
            frame->vertices.resize(vertexCount);
            m_reader.ReadBytes(frame->vertices.data(), std::size_t(vertexCount) * kVertexSize);
        } else {
            Skip(std::size_t(vertexCount) * kVertexSize);
        }

        std::int32_t indexCount = 0;
        if (!ReadCount(k, "index", kIndexSize, indexCount))
            return false;
        if (frame) {
            frame->indices.resize(indexCount);
            m_reader.ReadBytes(frame->indices.data(), std::size_t(indexCount) * kIndexSize);
            // Each index must name a vertex of its own frame, so WriteFrame reads inside the
            // frame.
            for (std::uint16_t index : frame->indices) {
                if (index >= frame->vertices.size())
                    return Fail("frame " + std::to_string(k) + " has index " + std::to_string(index) +
                                " past its " + std::to_string(frame->vertices.size()) + " vertices");
            }
        } else {
            Skip(std::size_t(indexCount) * kIndexSize);
        }
        // Turns a read error into a logged false; without one, returns true.
        return !m_reader.HasReadError() || Fail("a read past the end of the data");
    }

  private:
    bool ReadCount(int k, const char* what, std::uint32_t itemSize, std::int32_t& count)
    {
        if (!HasBytes(kCountSize, "frame " + std::to_string(k) + "'s " + what + " count"))
            return false;
        count = m_reader.ReadInt();
        if (count < 0)
            return Fail("frame " + std::to_string(k) + " has a negative " + what + " count (" +
                        std::to_string(count) + ")");
        // Done in 64 bits, so a count near the int32 limit times the item size cannot wrap.
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * itemSize;
        if (bytes > m_reader.GetRemaining())
            return Fail("frame " + std::to_string(k) + "'s " + what + " count " + std::to_string(count) +
                        " needs " + std::to_string(bytes) + " bytes, " +
                        std::to_string(m_reader.GetRemaining()) + " left");
        return true;
    }

    bool HasBytes(std::uint32_t bytes, const std::string& what)
    {
        if (m_reader.GetRemaining() >= bytes)
            return true;
        return Fail("the data ends inside " + what);
    }

    void Skip(std::size_t bytes)
    {
        // Reads past the bytes in steps of at most 256 through a stack buffer.
        std::uint8_t scratch[256];
        while (bytes > 0) {
            const std::size_t step = bytes < sizeof(scratch) ? bytes : sizeof(scratch);
            m_reader.ReadBytes(scratch, step);
            bytes -= step;
        }
    }

    bool Fail(const std::string& reason)
    {
        LogLine("Animation \"" + m_animation + "\" in \"" + m_reader.GetFileName() +
                "\" not loaded: " + reason);
        return false;
    }

    CPFileReader& m_reader;
    // A reference, so the name it is given must outlive the reader; Load passes m_name.
    const std::string& m_animation;
};

} // namespace

CPAnimation::CPAnimation(std::string name) : m_name(std::move(name))
{
    // The cache lists it under its name, and the destructor unlists the same pair.
    if (CPAnimationCache* cache = GetRenderImports().animations)
        cache->List(m_name, this);
}

CPAnimation::~CPAnimation()
{
    if (CPAnimationCache* cache = GetRenderImports().animations)
        cache->Unlist(m_name, this);
}

bool CPAnimation::Load(CPFileReader& reader, std::uint32_t vertexColour)
{
    BlockReader block(reader, m_name);
    std::int32_t frameCount = 0;
    float rate = 0.0f;
    if (!block.ReadHeader(frameCount, rate))
        return false;

    // Walks every frame through the same checks but keeps none, so the stored frames and timing
    // stay as they were.
    if (m_skipData) {
        for (int k = 0; k < frameCount; ++k) {
            if (!block.ReadFrame(k, nullptr))
                return false;
        }
        return true;
    }

    // Built aside, so a block that fails half way leaves the frames the
    // animated objects are showing as they were.
    std::vector<CPAnimationFrame> frames(frameCount);
    Vector3 minimum = kStartMinimum;
    Vector3 maximum = kStartMaximum;
    for (int k = 0; k < frameCount; ++k) {
        CPAnimationFrame& frame = frames[k];
        // The frame number is the frame's index, which Advance compares with the report frame.
        frame.frameNumber = k;
        if (!block.ReadFrame(k, &frame))
            return false;
        for (CPMeshVertex& vertex : frame.vertices) {
            // Every vertex takes the colour given to Load, whatever colour the file stored.
            vertex.diffuse = vertexColour;
            minimum = ComponentMin(minimum, vertex.position);
            maximum = ComponentMax(maximum, vertex.position);
        }
    }

    m_frameCount = frameCount;
    // For example, a rate of 240 gives 0.1 per frame, and 10 frames then last 1.0.
    m_frameTime = rate * kRateToSeconds;
    m_duration = static_cast<float>(frameCount) * m_frameTime;
    m_frames = std::move(frames);
    // Centre and half-extent of the running box; with no vertices, it comes from the start values.
    m_bounds = CPBoundingBox((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    return true;
}

int CPAnimation::ChooseFrame(float elapsed) const
{
    const int count = static_cast<int>(m_frames.size());
    if (count == 0)
        return -1;
    // A duration or frame time that is zero, negative or not finite shows frame 0.
    if (!(m_duration > 0.0f) || !(m_frameTime > 0.0f) || !std::isfinite(m_duration))
        return 0;
    // Taking whole passes off one by one never ends for a huge time (the
    // subtraction stops changing it); the remainder is the same value.
    if (elapsed > m_duration) {
        // An exact multiple maps to the full duration, and so to the last frame: with 10 frames of
        // 0.1, an elapsed time of 2.0 gives 1.0 and frame 9, while 2.35 gives 0.35 and frame 3.
        elapsed = std::fmod(elapsed, m_duration);
        if (elapsed == 0.0f)
            elapsed = m_duration;
    }
    const float frame = elapsed / m_frameTime;
    // Frame 0 lasts until one full frame time has passed.
    if (!(frame >= 1.0f))
        return 0; // before the start, and not-a-number
    // Values from count-1 up to count, as at the very end of a pass, show the last frame.
    if (frame >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int>(frame);
}
