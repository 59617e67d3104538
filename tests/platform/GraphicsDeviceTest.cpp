/*
 * Tests the headless graphics device through its public interface: buffer and texture locks with
 * their bounds and exclusivity, the written-range record a mirrored copy reads, injected failures,
 * kept state and call log, draw checks per scene and frame, and device loss, reset and window
 * changes. Most tests create a HeadlessGraphicsDevice, make resources through it and release each
 * one before returning, so live-resource counts come back to zero. BoundTriangles supplies a
 * filled index buffer and a vertex buffer bound to stream 0 for the draw tests. Tests that flip
 * the process-wide draw switches put back the values they found.
 */
#include "platform/HeadlessGraphicsDevice.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A vertex buffer of `count` vertices of 12 bytes and an index buffer of
// the given 16-bit indices, both filled and bound.
struct BoundTriangles {
    // The vertex buffer is sized at 12 bytes per vertex, the stride of a position-only format, and
    // the same 12 goes to SetStreamSource. The index buffer takes two bytes per 16-bit index, so
    // the six indices used by the draw tests give 12 bytes.
    explicit BoundTriangles(GraphicsDevice& device, std::uint32_t count,
                            const std::vector<std::uint16_t>& indices)
    {
        EXPECT_EQ(device.CreateVertexBuffer(count * 12, usage::kWriteOnly, fvf::kPosition,
                                            ResourcePool::Managed, &vertices),
                  S_OK);
        EXPECT_EQ(device.CreateIndexBuffer(static_cast<std::uint32_t>(indices.size() * 2), usage::kWriteOnly,
                                           IndexFormat::Index16, ResourcePool::Managed, &indexBuffer),
                  S_OK);
        void* data = nullptr;
        // Offset 0 with size 0 locks the whole buffer, as the {0, 0} case of the lock test shows,
        // so the memcpy may fill every index byte.
        EXPECT_EQ(indexBuffer->Lock(0, 0, &data, 0), S_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        indexBuffer->Unlock();
        device.SetStreamSource(0, vertices, 0, 12);
        device.SetIndices(indexBuffer);
    }
    ~BoundTriangles()
    {
        // Releasing here, after the test body, means each test that uses this helper leaves no
        // live buffers from it.
        vertices->Release();
        indexBuffer->Release();
    }
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indexBuffer = nullptr;
};

} // namespace

TEST(GraphicsTypes, VertexSizesFollowTheFormatBits)
{
    EXPECT_EQ(VertexSize(0x2D2), 48u); // position, normal, two colours, two uv pairs
    EXPECT_EQ(VertexSize(0x144), 28u); // pre-transformed position, diffuse, one uv pair
    EXPECT_EQ(VertexSize(fvf::kPosition), 12u);
    // A format without the position bit gets size 0 rather than the size of its other parts.
    EXPECT_EQ(VertexSize(fvf::kNormal | fvf::kDiffuse), 0u); // no position
    // Render states carry floats as their raw IEEE bit patterns; the fog test below stores
    // FloatBits(50.0f) and reads back these same bits.
    EXPECT_EQ(FloatBits(50.0f), 0x42480000u);
    EXPECT_EQ(BitsToFloat(0x43340000u), 180.0f);
}

TEST(GraphicsBuffer, LocksAreBoundsCheckedAndExclusive)
{
    HeadlessGraphicsDevice device;
    VertexBuffer* buffer = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(96, usage::kWriteOnly, 0x2D2, ResourcePool::Managed, &buffer), S_OK);
    void* data = nullptr;

    // Each case locks offset+size of the 96-byte buffer, where size 0 means up to the end: {48, 0}
    // covers bytes 48..95, and {97, 0} fails because the offset itself lies past the end. {49, 48}
    // would end at 97, one byte too far. {0xFFFFFFF0, 32} would add to 16 in 32-bit arithmetic,
    // and it must still be refused.
    struct Case {
        std::uint32_t offset, size;
        bool ok;
    } cases[] = {{0, 0, true},    {0, 96, true},  {48, 48, true}, {48, 0, true},
                 {49, 48, false}, {0, 97, false}, {97, 0, false}, {0xFFFFFFF0u, 32, false}};
    for (const Case& c : cases) {
        HResult result = buffer->Lock(c.offset, c.size, &data, 0);
        EXPECT_EQ(Succeeded(result), c.ok) << c.offset << "+" << c.size;
        if (c.ok) {
            // A successful lock points straight into the buffer's memory at the requested offset,
            // so writes through it land in the buffer itself.
            EXPECT_EQ(data, AsMemory(buffer)->GetBytes() + c.offset);
            EXPECT_EQ(buffer->Unlock(), S_OK);
        } else {
            // A refused lock clears the out pointer and leaves the buffer unlocked, so the next
            // case starts clean.
            EXPECT_EQ(data, nullptr);
            EXPECT_FALSE(buffer->IsLocked());
        }
    }

    ASSERT_EQ(buffer->Lock(0, 0, &data, lock::kDiscard), S_OK);
    std::memset(data, 0xAB, 96);
    void* second = nullptr;
    // Locks do not nest: a second lock while one is held is refused instead of handing out another
    // pointer.
    EXPECT_EQ(buffer->Lock(0, 0, &second, 0), kInvalidCall);
    EXPECT_EQ(buffer->Unlock(), S_OK);
    // Unlock is only valid once per lock; an unmatched unlock is refused.
    EXPECT_EQ(buffer->Unlock(), kInvalidCall);
    // The recorded flags come from the last successful lock; the refused second lock with flags 0
    // did not overwrite the discard.
    EXPECT_EQ(AsMemory(buffer)->GetLastLockFlags(), lock::kDiscard);
    EXPECT_EQ(AsMemory(buffer)->GetBytes()[95], 0xAB);
    buffer->Release();
}

// A copy kept elsewhere (the window's driver buffers) learns how far the
// locks since it last looked wrote, and whether one discarded the buffer:
// then only those bytes need copying.
TEST(GraphicsBuffer, TheBytesWrittenSinceTheCopyTookThemAreKnown)
{
    HeadlessGraphicsDevice device;
    VertexBuffer* buffer = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(96, usage::kDynamic | usage::kWriteOnly, 0x2D2, ResourcePool::Default,
                                        &buffer),
              S_OK);
    struct Lock {
        std::uint32_t offset, size, flags;
    };
    // end is the furthest byte written by the locks since the last TakeWritten, and discarded says
    // whether any of them discarded. Worked through the cases: {48, 24} then {0, 12} gives max(72,
    // 12) = 72. A discard throws away what came before it, so {0, 96} followed by a discarding {0,
    // 12} gives 12, not 96. A whole-buffer lock with size 0 counts as 96.
    struct Case {
        const char* what;
        std::vector<Lock> locks;
        std::uint32_t end;
        bool discarded;
    };
    const Case cases[] = {
        {"nothing locked", {}, 0, false},
        {"a discarding lock of the start", {{0, 24, lock::kDiscard}}, 24, true},
        {"a discarding lock of the whole", {{0, 0, lock::kDiscard}}, 96, true},
        {"appended after a discard", {{0, 24, lock::kDiscard}, {24, 24, lock::kNoOverwrite}}, 48, true},
        {"a discard after a longer lock", {{0, 96, 0}, {0, 12, lock::kDiscard}}, 12, true},
        {"locks that keep what is there", {{48, 24, 0}, {0, 12, 0}}, 72, false},
    };
    for (const Case& c : cases) {
        for (const Lock& lock : c.locks) {
            void* data = nullptr;
            ASSERT_EQ(buffer->Lock(lock.offset, lock.size, &data, lock.flags), S_OK) << c.what;
            buffer->Unlock();
        }
        // The headless device's vertex buffers are MemoryVertexBuffer. The cases share one buffer,
        // so each relies on TakeWritten clearing the record left by the previous case.
        const BufferMemory::Written written = dynamic_cast<MemoryVertexBuffer*>(buffer)->TakeWritten();
        EXPECT_EQ(written.end, c.end) << c.what;
        EXPECT_EQ(written.discarded, c.discarded) << c.what;
        // Taking the record clears it, so a copy that has caught up is not told about the same
        // bytes twice.
        EXPECT_EQ(dynamic_cast<MemoryVertexBuffer*>(buffer)->TakeWritten().end, 0u)
            << c.what << ": taken once";
    }
    buffer->Release();
}

TEST(GraphicsBuffer, InjectedFailuresRefuseCreationAndLocks)
{
    HeadlessGraphicsDevice device;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    // FailNext affects only the next call of that kind, so the retry at once succeeds.
    device.FailNext(DeviceFailure::CreateVertexBuffer);
    EXPECT_TRUE(Failed(device.CreateVertexBuffer(48, 0, 0x2D2, ResourcePool::Managed, &vertices)));
    EXPECT_EQ(vertices, nullptr);
    ASSERT_EQ(device.CreateVertexBuffer(48, 0, 0x2D2, ResourcePool::Managed, &vertices), S_OK);

    // Three bytes do not make a whole number of 16-bit indices, so the size is refused. Six bytes
    // give three indices.
    EXPECT_EQ(device.CreateIndexBuffer(3, 0, IndexFormat::Index16, ResourcePool::Managed, &indices),
              kInvalidCall);
    ASSERT_EQ(device.CreateIndexBuffer(6, 0, IndexFormat::Index16, ResourcePool::Managed, &indices), S_OK);
    EXPECT_EQ(indices->GetIndexCount(), 3u);

    // An injected lock failure still leaves the buffer unlocked, so the following lock is not
    // refused as a nested one.
    device.FailNext(DeviceFailure::Lock);
    void* data = nullptr;
    EXPECT_TRUE(Failed(vertices->Lock(0, 0, &data, 0)));
    EXPECT_FALSE(vertices->IsLocked());
    EXPECT_EQ(vertices->Lock(0, 0, &data, 0), S_OK);
    vertices->Unlock();
    EXPECT_EQ(device.GetLiveResourceCount(), 2u);
    vertices->Release();
    indices->Release();
    EXPECT_EQ(device.GetLiveResourceCount(), 0u);
}

TEST(Texture, LevelsHoldPackedMemoryAndLockRectsInsideThem)
{
    HeadlessGraphicsDevice device;
    Texture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(8, 2, 0, 0, PixelFormat::A8R8G8B8, ResourcePool::Managed, &texture), S_OK);
    // Asking for 0 levels gives the full chain, halving each side and stopping at 1.
    ASSERT_EQ(texture->GetLevelCount(), 4u); // 8x2, 4x1, 2x1, 1x1
    SurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), S_OK);
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.height, 1u);
    EXPECT_EQ(texture->GetLevelDesc(4, &desc), kInvalidCall);

    LockedRect locked;
    // The fields run left, top, right, bottom, which the byte offset checked below shows: top row
    // 1, left column 2.
    PixelRect rect{2, 1, 4, 2};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, 0), S_OK);
    // The pitch is a full row of the 8-pixel level at 4 bytes a pixel, 8 × 4 = 32, not the width
    // of the locked rectangle.
    EXPECT_EQ(locked.pitch, 32);
    static_cast<std::uint32_t*>(locked.bits)[0] = 0xFF112233u;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), kInvalidCall); // already locked
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    std::uint32_t pixel = 0;
    // The rectangle's top-left pixel lies one row (32 bytes) plus two pixels (8 bytes) into the
    // packed level, and bits pointed exactly there.
    std::memcpy(&pixel, AsMemory(texture)->GetLevelBytes(0) + 32 + 2 * 4, 4);
    EXPECT_EQ(pixel, 0xFF112233u);

    // A right edge of 9 runs past the 8-pixel width, so the whole lock is refused rather than
    // clipped.
    PixelRect outside{6, 0, 9, 1};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), kInvalidCall);
    // Level 1 was never locked, so unlocking it is refused.
    EXPECT_EQ(texture->UnlockRect(1), kInvalidCall);
    texture->Release();

    EXPECT_EQ(device.CreateTexture(8, 8, 5, 0, PixelFormat::A8R8G8B8, ResourcePool::Managed, &texture),
              kInvalidCall); // 8x8 has only 4 levels
    ASSERT_EQ(device.CreateTexture(8, 8, 1, 0, PixelFormat::Dxt1, ResourcePool::Managed, &texture), S_OK);
    // DXT1 stores 4×4 pixel blocks, so the pitch counts one row of blocks, not one row of pixels.
    EXPECT_EQ(AsMemory(texture)->GetLevelPitch(0), 16u); // two 8-byte blocks a row
    texture->Release();
}

TEST(GraphicsDevice, KeepsStatesTransformsLightsAndCallOrder)
{
    HeadlessGraphicsDevice device;
    device.SetCallLogging(true);
    Matrix4 view;
    view.m[3][2] = 14.5f;
    device.SetTransform(TransformState::View, view);
    device.SetRenderState(RenderState::FogStart, FloatBits(50.0f));
    device.SetSamplerState(1, SamplerState::AddressU, state::kAddressClamp);
    device.SetTextureStageState(2, StageState::ColorOp, state::kOpDisable);
    Light light;
    light.type = LightType::Directional;
    light.direction = {0.0f, 0.0f, -1.0f};
    device.SetLight(3, light);
    device.LightEnable(3, true);
    device.SetFVF(0x2D2);

    Matrix4 read;
    ASSERT_EQ(device.GetTransform(TransformState::View, &read), S_OK);
    EXPECT_EQ(read.m[3][2], 14.5f);
    EXPECT_EQ(device.GetRenderState(RenderState::FogStart), 0x42480000u);
    EXPECT_EQ(device.GetSamplerState(1, SamplerState::AddressU), 3u);
    EXPECT_EQ(device.GetTextureStageState(2, StageState::ColorOp), 1u);
    Light readLight;
    ASSERT_EQ(device.GetLight(3, &readLight), S_OK);
    EXPECT_EQ(readLight.type, LightType::Directional);
    EXPECT_TRUE(device.IsLightEnabled(3));
    // Light 4 was never set, so reading it is refused rather than returning a default light.
    EXPECT_EQ(device.GetLight(4, &readLight), kInvalidCall);
    // kMaxSamplers and kMaxLights are one past the last valid index.
    EXPECT_EQ(device.SetSamplerState(kMaxSamplers, SamplerState::AddressU, 1), kInvalidCall);
    EXPECT_EQ(device.SetLight(kMaxLights, light), kInvalidCall);

    const auto& log = device.GetCallLog();
    // The seven entries are the seven setter calls above, in order. The Get calls and the refused
    // sets at the two lines before do not add entries.
    ASSERT_EQ(log.size(), 7u);
    // Index 4 is SetLight and index 5 LightEnable, and the last entry carries the FVF value that
    // was set.
    EXPECT_EQ(log[0].kind, DeviceCall::Kind::Transform);
    EXPECT_EQ(log[1].kind, DeviceCall::Kind::RenderState);
    EXPECT_EQ(log[2].kind, DeviceCall::Kind::SamplerState);
    EXPECT_EQ(log[2].index, 1u);
    EXPECT_EQ(log[5].kind, DeviceCall::Kind::LightEnable);
    EXPECT_EQ(log[6].value, 0x2D2u);
}

// The index read is a switch: off (a release build's default), a draw is
// still held to its buffers but its indices are not read.
TEST(GraphicsDevice, TheIndexCheckOfDrawsCanBeSwitchedOff)
{
    HeadlessGraphicsDevice device;
    // The indices form two triangles over four vertices; index 3 appears only in the second one.
    BoundTriangles bound(device, 4, {0, 1, 2, 2, 1, 3});
    ASSERT_EQ(device.BeginScene(), S_OK);
    const bool was = HeadlessGraphicsDevice::IsDrawIndexCheckOn();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        HeadlessGraphicsDevice::SetDrawIndexCheck(on);
        // The check reads the indices: the buffers' bytes are wanted
        // whether or not the draws' detail is kept.
        EXPECT_TRUE(device.ReadsDynamicBytes());
        // Index 3 lies outside the three vertices declared.
        EXPECT_EQ(Succeeded(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 2)), !on);
        // A base vertex of 1 sends index 3 to vertex 4, past the four-vertex buffer. That is
        // refused with the check on or off, since it depends only on the buffer sizes.
        EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 1, 0, 4, 0, 2), kInvalidCall);
        // Two triangles from index 3 would need indices 3..8, past the six in the buffer.
        EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2), kInvalidCall);
    }
    // The switch applies to the whole process, so the value found at the start is put back for
    // later tests.
    HeadlessGraphicsDevice::SetDrawIndexCheck(was);
    EXPECT_EQ(device.EndScene(), S_OK);
}

// Without the draws' detail nor the index check, nothing here reads what a
// dynamic buffer holds or what an effect was given.
TEST(GraphicsDevice, TheDetailOfDrawsIsReadOnlyWhereItIsKeptOrChecked)
{
    HeadlessGraphicsDevice device;
    const bool checked = HeadlessGraphicsDevice::IsDrawIndexCheckOn();
    const bool detailed = HeadlessGraphicsDevice::IsDrawDetailOn();
    struct Case {
        bool check, detail, bytes, values;
    };
    // Buffer bytes are read when either switch is on. Effect values are read only with draw detail
    // on; the index check alone does not need them.
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false},
                          Case{false, true, true, true}, Case{true, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "check " << c.check << ", detail " << c.detail);
        HeadlessGraphicsDevice::SetDrawIndexCheck(c.check);
        HeadlessGraphicsDevice::SetDrawDetail(c.detail);
        EXPECT_EQ(device.ReadsDynamicBytes(), c.bytes);
        EXPECT_EQ(device.ReadsEffectValues(), c.values);
    }
    HeadlessGraphicsDevice::SetDrawIndexCheck(checked);
    HeadlessGraphicsDevice::SetDrawDetail(detailed);
}

TEST(GraphicsDevice, DrawsAreCheckedAndListedPerFrame)
{
    HeadlessGraphicsDevice device;
    BoundTriangles bound(device, 4, {0, 1, 2, 2, 1, 3});

    // Draws are only accepted between BeginScene and EndScene, and scenes do not nest.
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2),
              kInvalidCall); // no scene
    ASSERT_EQ(device.BeginScene(), S_OK);
    EXPECT_EQ(device.BeginScene(), kInvalidCall);

    struct Case {
        std::int32_t base;
        std::uint32_t minIndex, vertexCount, startIndex, primitives;
        bool ok;
    } cases[] = {
        {0, 0, 4, 0, 2, true},  {0, 0, 4, 3, 1, true}, {0, 0, 4, 3, 2, false}, // runs past the six indices
        {1, 0, 4, 0, 2, false},                                                // vertex 4 is past the buffer
        {0, 0, 3, 0, 2, false}, // index 3 outside the declared range
        {-1, 1, 3, 3, 1, true}, // indices 1..3 map to vertices 0..2
    };
    // Only the successful draws are listed: cases one, two and six here, plus the user-pointer
    // draw below, which makes the four frame draws checked later.
    for (const Case& c : cases)
        EXPECT_EQ(Succeeded(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, c.base, c.minIndex,
                                                        c.vertexCount, c.startIndex, c.primitives)),
                  c.ok)
            << c.base << " " << c.startIndex << " " << c.primitives;

    void* data = nullptr;
    // A draw is refused while a buffer it would read is locked.
    bound.vertices->Lock(0, 0, &data, 0);
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), kInvalidCall);
    bound.vertices->Unlock();

    // Four vertices of seven floats each, 28 bytes, the size of format 0x144. A strip of two
    // triangles uses all four, so 4 × 28 = 112 bytes are copied into the frame's user bytes.
    const float strip[4][7] = {
        {0, 0, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1, 0}, {1, 1, 1, 1, 0, 1, 1}};
    device.SetFVF(0x144);
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, 28), S_OK);
    EXPECT_EQ(device.Present(), kInvalidCall); // still in the scene
    ASSERT_EQ(device.EndScene(), S_OK);

    const auto& draws = device.GetFrameDraws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].kind, DrawRecord::Kind::IndexedPrimitive);
    EXPECT_EQ(draws[0].indexBuffer, bound.indexBuffer);
    // draws[2] is the sixth case, the only one with base vertex -1.
    EXPECT_EQ(draws[2].baseVertex, -1);
    EXPECT_EQ(draws[3].kind, DrawRecord::Kind::UserPrimitive);
    EXPECT_EQ(draws[3].type, PrimitiveType::TriangleStrip);
    EXPECT_EQ(draws[3].vertexFormat, 0x144u);
    EXPECT_EQ(draws[3].userLength, 112u);
    EXPECT_EQ(std::memcmp(device.GetFrameUserBytes().data() + draws[3].userOffset, strip, 112), 0);

    // Present moves the frame's list to the last-frame list and empties it. The draw and present
    // counters keep running totals.
    ASSERT_EQ(device.Present(), S_OK);
    EXPECT_TRUE(device.GetFrameDraws().empty());
    EXPECT_EQ(device.GetLastFrameDraws().size(), 4u);
    EXPECT_EQ(device.GetDrawCount(), 4u);
    EXPECT_EQ(device.GetPresentCount(), 1u);
}

// The device remembers which index ranges it has read; a lock that changes
// the indices must make it read them again.
TEST(GraphicsDevice, IndicesWrittenAfterADrawAreCheckedAgain)
{
    HeadlessGraphicsDevice device;
    BoundTriangles bound(device, 4, {0, 1, 2, 2, 1, 3});
    ASSERT_EQ(device.BeginScene(), S_OK);
    const auto drawBoth = [&] {
        return device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2);
    };
    // Byte offset 10 is index 5, the last index of the second triangle.
    const auto setLastIndex = [&](std::uint16_t index) {
        void* data = nullptr;
        ASSERT_EQ(bound.indexBuffer->Lock(10, 2, &data, 0), S_OK);
        std::memcpy(data, &index, 2);
        bound.indexBuffer->Unlock();
    };
    ASSERT_EQ(drawBoth(), S_OK);
    // With the last index set to 4, the second triangle reaches one past the declared range 0..3.
    // The device must read the changed bytes again rather than reuse its earlier result for this
    // range.
    setLastIndex(4); // one past the four vertices the draw declares
    EXPECT_EQ(drawBoth(), kInvalidCall);
    // One triangle reads only indices 0..2, which the lock did not touch, so it still passes.
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 1), S_OK);
    setLastIndex(3);
    EXPECT_EQ(drawBoth(), S_OK);
    // minIndex 1 with three vertices allows indices 1..3, and indices 3..5 are 2, 1, 3.
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 1, 3, 3, 1), S_OK);
    // minIndex 2 with two vertices allows only 2..3, and index 1 falls outside. An earlier
    // successful check of a wider range does not let a narrower one through.
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 2, 2, 3, 1), kInvalidCall);
    ASSERT_EQ(device.EndScene(), S_OK);
}

TEST(GraphicsDevice, ReleasingABoundResourceUnbindsIt)
{
    HeadlessGraphicsDevice device;
    Texture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, ResourcePool::Managed, &texture), S_OK);
    device.SetTexture(0, texture);
    EXPECT_EQ(device.GetTexture(0), texture);
    // The counts show that SetTexture took no reference of its own: creation gives 1, AddRef makes
    // 2, and two releases reach 0.
    texture->AddRef();
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    // At a count of zero the texture is unbound from stage 0, so the device holds no pointer to
    // freed memory.
    EXPECT_EQ(device.GetTexture(0), nullptr);
}

TEST(GraphicsDevice, LossAndResetFollowTheCooperativeLevel)
{
    HeadlessGraphicsDevice device;
    device.SetRenderState(RenderState::Lighting, state::kFalse);
    VertexBuffer* dynamic = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(480, usage::kDynamic | usage::kWriteOnly, 0x2D2,
                                        ResourcePool::Default, &dynamic),
              S_OK);
    VertexBuffer* managed = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(48, usage::kWriteOnly, 0x2D2, ResourcePool::Managed, &managed), S_OK);

    device.LoseDevice();
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device.Present(), kDeviceLost);
    // While lost, Reset is refused with kDeviceLost until AllowReset moves the device to the
    // not-reset state.
    EXPECT_EQ(device.Reset({}), kDeviceLost); // not yet
    device.AllowReset();
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceNotReset);
    // Reset is refused while any default-pool resource is alive; only after the dynamic buffer is
    // released can it succeed.
    EXPECT_EQ(device.Reset({}), kInvalidCall); // a default-pool buffer still lives
    dynamic->Release();

    PresentParameters larger;
    larger.backBufferWidth = 1024;
    larger.backBufferHeight = 768;
    ASSERT_EQ(device.Reset(larger), S_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), S_OK);
    EXPECT_EQ(device.GetResetCount(), 1u);
    EXPECT_EQ(device.GetPresentParameters().backBufferWidth, 1024u);
    // A reset returns every render state to its default, so Lighting, set off before the loss,
    // reads true again.
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), state::kTrue); // states back to their defaults
    EXPECT_EQ(device.GetLiveResourceCount(ResourcePool::Managed), 1u);     // managed memory survives
    managed->Release();
}

// The window's changes, as a player makes them, ask for a reset that the
// renderer's next frame makes; a lost device stays lost.
TEST(GraphicsDevice, AWindowResizedOrSwitchedNeedsAReset)
{
    PresentParameters screen;
    screen.backBufferWidth = 640;
    screen.backBufferHeight = 480;
    HeadlessGraphicsDevice device(screen);
    // Resizing to the current back-buffer size, or to a zero side, does not ask for a reset.
    device.ResizeWindow(640, 480);
    EXPECT_EQ(device.TestCooperativeLevel(), S_OK) << "the size it has";
    device.ResizeWindow(0, 300);
    EXPECT_EQ(device.TestCooperativeLevel(), S_OK) << "no size";

    device.ResizeWindow(800, 500);
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceNotReset);
    // While a reset is pending, Present reports the device as lost.
    EXPECT_EQ(device.Present(), kDeviceLost);
    ASSERT_EQ(device.Reset(device.GetPresentParameters()), S_OK);
    EXPECT_EQ(device.GetPresentParameters().backBufferWidth, 640u) << "the game's screen keeps its size";
    // The window's own size is kept separately from the back buffer and reports the resize.
    EXPECT_EQ(device.GetWindowWidth(), 800u);
    EXPECT_EQ(device.GetWindowHeight(), 500u);

    device.SwitchFullscreen();
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceNotReset);
    ASSERT_EQ(device.Reset(device.GetPresentParameters()), S_OK);
    // SwitchFullscreen takes effect at the next Reset, which comes back with windowed cleared.
    EXPECT_FALSE(device.GetPresentParameters().windowed);
    EXPECT_EQ(device.GetResetCount(), 2u);

    device.LoseDevice();
    device.SwitchFullscreen();
    // A lost device stays lost: switching modes does not turn it into a device waiting for a
    // reset.
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceLost);
}

TEST(GraphicsDevice, ResourcesOutliveTheirDevice)
{
    Texture* texture = nullptr;
    {
        // The caps passed at construction are what GetDeviceCaps reports.
        DeviceCaps caps;
        caps.maxAnisotropy = 4;
        HeadlessGraphicsDevice device({}, caps);
        DeviceCaps read;
        ASSERT_EQ(device.GetDeviceCaps(&read), S_OK);
        EXPECT_EQ(read.maxAnisotropy, 4u);
        ASSERT_EQ(device.CreateTexture(2, 2, 1, 0, PixelFormat::L8, ResourcePool::Managed, &texture), S_OK);
    }
    // When the device is destroyed, surviving resources drop their device pointer, and releasing
    // them afterwards still works.
    EXPECT_EQ(texture->GetDevice(), nullptr);
    texture->Release();
}

// Each device binds only what it made itself: another device's resource
// is of another kind underneath, whatever interface it is handed through.
TEST(GraphicsDevice, ResourcesOfAnotherDeviceAreRefused)
{
    HeadlessGraphicsDevice maker;
    HeadlessGraphicsDevice other;
    Texture* texture = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    ASSERT_EQ(maker.CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, ResourcePool::Managed, &texture), S_OK);
    ASSERT_EQ(maker.CreateVertexBuffer(48, 0, 0x2D2, ResourcePool::Managed, &vertices), S_OK);
    ASSERT_EQ(maker.CreateIndexBuffer(12, 0, IndexFormat::Index16, ResourcePool::Managed, &indices), S_OK);
    EXPECT_EQ(texture->GetDevice(), &maker);
    EXPECT_NE(AsMemory(texture), nullptr); // the headless device's are memory
    EXPECT_NE(AsMemory(vertices), nullptr);
    EXPECT_NE(AsMemory(indices), nullptr);

    // The other device refuses each foreign resource, and a refused SetTexture leaves the stage
    // empty.
    EXPECT_EQ(other.SetTexture(0, texture), kInvalidCall);
    EXPECT_EQ(other.SetStreamSource(0, vertices, 0, 48), kInvalidCall);
    EXPECT_EQ(other.SetIndices(indices), kInvalidCall);
    EXPECT_EQ(other.GetTexture(0), nullptr);
    EXPECT_EQ(maker.SetTexture(0, texture), S_OK);
    EXPECT_EQ(maker.SetStreamSource(0, vertices, 0, 48), S_OK);
    EXPECT_EQ(maker.SetIndices(indices), S_OK);
    // Live counts are kept per device: the three resources count only against the device that made
    // them.
    EXPECT_EQ(maker.GetLiveResourceCount(), 3u);
    EXPECT_EQ(other.GetLiveResourceCount(), 0u);
    texture->Release();
    vertices->Release();
    indices->Release();
    EXPECT_EQ(maker.GetLiveResourceCount(), 0u);
}
