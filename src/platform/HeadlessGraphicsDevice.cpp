/*
 * Carries out the graphics device with nothing to draw on. Buffers and textures live in memory and
 * are tracked in m_resources, so a resource that goes away can be unbound and Reset can count the
 * default-pool ones that are still alive. States go to m_states; each accepted call can also be
 * added to a call log. Draws are checked by the shared draw checks and then written as records
 * into the frame's lists, which Present swaps into the last frame's lists. m_frame keeps the scene
 * bracket and the loss state, and FailNext can plan for the next creations of one kind to fail.
 */
#include "platform/HeadlessGraphicsDevice.h"

#include <cstring>

#include "platform/DrawChecks.h"
#include "platform/MemoryTextures.h"
#include "platform/ResourceChecks.h"
#include "platform/System.h"

namespace platform {

namespace {

// Turns a DeviceFailure into an index into m_failures; callers check it against
// DeviceFailure::Count before indexing.
template <class Enum> std::size_t Slot(Enum value) { return static_cast<std::size_t>(value); }

} // namespace

// The window size starts at the back buffer size, so a ResizeWindow to that same size asks for no
// reset.
HeadlessGraphicsDevice::HeadlessGraphicsDevice(const PresentParameters& parameters, const DeviceCaps& caps)
    : m_parameters(parameters), m_caps(caps), m_windowWidth(parameters.backBufferWidth),
      m_windowHeight(parameters.backBufferHeight)
{
    // Room for a busy frame's draws and user vertices in both lists, as
    // they swap every frame: a race's frames then record without
    // reallocating.
    m_frameDraws.reserve(kDrawRoom);
    m_lastFrameDraws.reserve(kDrawRoom);
    m_frameUserBytes.reserve(kUserByteRoom);
    m_lastFrameUserBytes.reserve(kUserByteRoom);
    RestoreDefaultStates();
}

HeadlessGraphicsDevice::~HeadlessGraphicsDevice()
{
    // Resources may outlive the device; they then just hold their memory.
    for (GraphicsResource* resource : m_resources)
        Detach(resource);
}

HResult HeadlessGraphicsDevice::GetDeviceCaps(DeviceCaps* caps) const
{
    // A null destination is refused, and nothing is written.
    if (!caps)
        return kInvalidCall;
    *caps = m_caps;
    return S_OK;
}

// The states a freshly made or reset device starts from.
void HeadlessGraphicsDevice::RestoreDefaultStates()
{
    m_states.RestoreDefaults();
    // Bindings are bare pointers with no references held, so clearing them releases nothing.
    m_textures.fill(nullptr);
    m_stream = nullptr;
    m_streamOffset = 0;
    m_streamStride = 0;
    m_indices = nullptr;
}

// ---- Resources ----

HResult HeadlessGraphicsDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage,
                                                   std::uint32_t format, ResourcePool pool,
                                                   VertexBuffer** out)
{
    // Checks run from cheapest to costliest: a null out is refused before anything is written,
    // *out is then nulled so every later failure hands back null, and a planned failure is used
    // before anything is allocated.
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    if (length == 0)
        return kInvalidCall;
    if (ConsumeFailure(DeviceFailure::CreateVertexBuffer))
        return kOutOfVideoMemory;
    auto* buffer = new MemoryVertexBuffer(this, this, length, usage, format, pool);
    if (!buffer->HasMemory()) {
        // Drops the one creation reference, because the buffer has no memory behind it; it is
        // never tracked, so Forget and the live counts never see it.
        buffer->Release();
        return kOutOfVideoMemory;
    }
    *out = buffer;
    // Tracking comes last, so only a resource that was handed to the caller is counted by
    // GetLiveResourceCount.
    Track(*out);
    return S_OK;
}

HResult HeadlessGraphicsDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage,
                                                  IndexFormat format, ResourcePool pool, IndexBuffer** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    // The size check comes before ConsumeFailure, so an invalid call neither fails as planned nor
    // uses up a planned skip or failure.
    if (!IndexBufferSizeFits(length, format))
        return kInvalidCall;
    if (ConsumeFailure(DeviceFailure::CreateIndexBuffer))
        return kOutOfVideoMemory;
    auto* buffer = new MemoryIndexBuffer(this, this, length, usage, format, pool);
    if (!buffer->HasMemory()) {
        buffer->Release();
        return kOutOfVideoMemory;
    }
    *out = buffer;
    Track(*out);
    return S_OK;
}

HResult HeadlessGraphicsDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                              std::uint32_t usage, PixelFormat format, ResourcePool pool,
                                              Texture** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    // Receives the level count that TextureFits settles on. By the interface, levels 0 asks for
    // the full chain, so a 256x256 request gets 9 levels, from 256 down to 1.
    std::uint32_t chain = 0;
    if (!TextureFits(m_caps, width, height, levels, format, &chain))
        return kInvalidCall;
    if (ConsumeFailure(DeviceFailure::CreateTexture))
        return kOutOfVideoMemory;
    *out = new MemoryTexture(this, this, width, height, chain, usage, format, pool);
    Track(*out);
    return S_OK;
}

HResult HeadlessGraphicsDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels,
                                                  std::uint32_t usage, PixelFormat format, ResourcePool pool,
                                                  CubeTexture** out)
{
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    std::uint32_t chain = 0;
    if (!TextureFits(m_caps, edge, edge, levels, format, &chain))
        return kInvalidCall;
    if (ConsumeFailure(DeviceFailure::CreateCubeTexture))
        return kOutOfVideoMemory;
    *out = new MemoryCubeTexture(this, this, edge, chain, usage, format, pool);
    Track(*out);
    return S_OK;
}

// Takes the resource out of the tracked set and clears every texture stage, the stream and the
// index binding that point at it, so no later draw or GetTexture can reach it.
void HeadlessGraphicsDevice::Forget(GraphicsResource* resource)
{
    m_resources.erase(resource);
    for (Texture*& texture : m_textures)
        if (texture == resource)
            texture = nullptr;
    if (m_stream == resource)
        m_stream = nullptr;
    if (m_indices == resource)
        m_indices = nullptr;
}

// Walks every tracked resource; Reset asks this for the default pool before it lets a reset go
// ahead.
std::size_t HeadlessGraphicsDevice::GetLiveResourceCount(ResourcePool pool) const
{
    std::size_t count = 0;
    for (const GraphicsResource* resource : m_resources)
        if (resource->GetPool() == pool)
            ++count;
    return count;
}

void HeadlessGraphicsDevice::FailNext(DeviceFailure what, std::uint32_t count, std::uint32_t skip)
{
    // A kind past Count is ignored. A new plan replaces any earlier one for the same kind,
    // including what it had left to skip.
    if (what < DeviceFailure::Count)
        m_failures[Slot(what)] = PlannedFailure{skip, count};
}

// Skips come before failures. For example, FailNext(CreateTexture, 2, 1) lets the next creation
// through, fails the two after it, and then lets creations through again.
bool HeadlessGraphicsDevice::ConsumeFailure(DeviceFailure what)
{
    if (what >= DeviceFailure::Count)
        return false;
    PlannedFailure& planned = m_failures[Slot(what)];
    if (planned.count == 0)
        return false;
    if (planned.skip > 0) {
        --planned.skip;
        return false;
    }
    --planned.count;
    return true;
}

// ---- States ----

void HeadlessGraphicsDevice::Log(const DeviceCall& call)
{
    // Calls are only kept while logging is on; callers that build a big record check m_logCalls
    // first, so they don't build it for nothing.
    if (m_logCalls)
        m_callLog.push_back(call);
}

void HeadlessGraphicsDevice::LogStateCall(DeviceCall::Kind kind, std::uint32_t index, std::uint32_t state,
                                          std::uint32_t value)
{
    if (!m_logCalls)
        return;
    DeviceCall call;
    call.kind = kind;
    call.index = index;
    call.state = state;
    call.value = value;
    Log(call);
}

HResult HeadlessGraphicsDevice::SetRenderState(RenderState state, std::uint32_t value)
{
    // The state store decides whether a value is valid, and only accepted calls are logged, so the
    // log shows only changes that were actually made.
    const HResult result = m_states.SetRenderState(state, value);
    if (Succeeded(result))
        LogStateCall(DeviceCall::Kind::RenderState, 0, static_cast<std::uint32_t>(state), value);
    return result;
}

HResult HeadlessGraphicsDevice::SetSamplerState(std::uint32_t sampler, SamplerState state,
                                                std::uint32_t value)
{
    const HResult result = m_states.SetSamplerState(sampler, state, value);
    if (Succeeded(result))
        LogStateCall(DeviceCall::Kind::SamplerState, sampler, static_cast<std::uint32_t>(state), value);
    return result;
}

HResult HeadlessGraphicsDevice::SetTextureStageState(std::uint32_t stage, StageState state,
                                                     std::uint32_t value)
{
    const HResult result = m_states.SetTextureStageState(stage, state, value);
    if (Succeeded(result))
        LogStateCall(DeviceCall::Kind::StageState, stage, static_cast<std::uint32_t>(state), value);
    return result;
}

HResult HeadlessGraphicsDevice::SetTransform(TransformState state, const Matrix4& matrix)
{
    const HResult result = m_states.SetTransform(state, matrix);
    if (Succeeded(result) && m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::Transform;
        call.state = static_cast<std::uint32_t>(state);
        call.matrix = matrix;
        Log(call);
    }
    return result;
}

HResult HeadlessGraphicsDevice::SetMaterial(const Material& material)
{
    // Every material is accepted, so this always succeeds and is always logged while logging is
    // on.
    m_states.SetMaterial(material);
    if (m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::Material;
        call.material = material;
        Log(call);
    }
    return S_OK;
}

HResult HeadlessGraphicsDevice::SetLight(std::uint32_t index, const Light& light)
{
    const HResult result = m_states.SetLight(index, light);
    if (Succeeded(result) && m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::Light;
        call.index = index;
        call.light = light;
        Log(call);
    }
    return result;
}

HResult HeadlessGraphicsDevice::LightEnable(std::uint32_t index, bool enable)
{
    const HResult result = m_states.LightEnable(index, enable);
    if (Succeeded(result) && m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::LightEnable;
        call.index = index;
        call.value = enable ? 1 : 0;
        Log(call);
    }
    return result;
}

HResult HeadlessGraphicsDevice::SetFVF(std::uint32_t format)
{
    m_states.SetFVF(format);
    if (m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::VertexFormat;
        call.value = format;
        Log(call);
    }
    return S_OK;
}

HResult HeadlessGraphicsDevice::SetTexture(std::uint32_t stage, Texture* texture)
{
    // A stage past kMaxSamplers, or a texture made by another device, is refused; a null texture
    // unbinds the stage.
    if (stage >= kMaxSamplers)
        return kInvalidCall;
    if (texture && texture->GetDevice() != this)
        return kInvalidCall;
    m_textures[stage] = texture;
    if (m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::Texture;
        call.index = stage;
        call.texture = texture;
        Log(call);
    }
    return S_OK;
}

Texture* HeadlessGraphicsDevice::GetTexture(std::uint32_t stage) const
{
    // An out-of-range stage reads as unbound rather than as an error.
    return stage < kMaxSamplers ? m_textures[stage] : nullptr;
}

HResult HeadlessGraphicsDevice::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer,
                                                std::uint32_t offset, std::uint32_t stride)
{
    // Only stream 0 exists. A null buffer unbinds it while still storing the offset and stride.
    // Unlike most setters, this call is not logged.
    if (stream != 0 || (buffer && buffer->GetDevice() != this))
        return kInvalidCall;
    // The device check above guarantees this device made the buffer, and CreateVertexBuffer only
    // makes MemoryVertexBuffer.
    m_stream = static_cast<MemoryVertexBuffer*>(buffer);
    m_streamOffset = offset;
    m_streamStride = stride;
    return S_OK;
}

HResult HeadlessGraphicsDevice::SetIndices(IndexBuffer* buffer)
{
    if (buffer && buffer->GetDevice() != this)
        return kInvalidCall;
    // Every index buffer of this device is one it made in memory.
    m_indices = static_cast<MemoryIndexBuffer*>(buffer);
    return S_OK;
}

// ---- Frame ----

HResult HeadlessGraphicsDevice::Clear(std::uint32_t flags, std::uint32_t color, float z,
                                      std::uint32_t stencil)
{
    // Bad flags fail before anything else happens; a valid clear is logged with its flags and
    // colour, but not its depth or stencil.
    if (!AreClearFlags(flags))
        return kInvalidCall;
    if (m_logCalls) {
        DeviceCall call;
        call.kind = DeviceCall::Kind::Clear;
        call.value = flags;
        call.state = color;
        Log(call);
    }
    // When CanDraw says no, the clear still succeeds but is neither counted nor recorded.
    if (!CanDraw())
        return S_OK;
    ++m_clearCount;
    m_lastClear = ClearRecord{flags, color, z, stencil};
    return S_OK;
}

HResult HeadlessGraphicsDevice::BeginScene() { return m_frame.BeginScene(); }

HResult HeadlessGraphicsDevice::EndScene() { return m_frame.EndScene(); }

HResult HeadlessGraphicsDevice::Present()
{
    // Inside a scene or while lost, Present fails and leaves both frames' lists untouched.
    const HResult ready = m_frame.CheckPresent();
    if (Failed(ready))
        return ready;
    // Swapping keeps both lists' memory, so steady frames allocate nothing.
    m_lastFrameDraws.swap(m_frameDraws);
    // A frame with 3 draws leaves m_lastFrameDraws holding those 3 and m_frameDraws empty. The
    // user bytes are swapped at the same time because each record's userOffset points into its own
    // frame's bytes.
    m_frameDraws.clear();
    m_lastFrameUserBytes.swap(m_frameUserBytes);
    m_frameUserBytes.clear();
    ++m_presentCount;
    return S_OK;
}

// ---- Draws ----

DrawBindings HeadlessGraphicsDevice::Bindings() const
{
    // A snapshot of the scene, the drawable state, the primitive limit and the current bindings,
    // which the draw checks judge against.
    return {m_frame.IsInScene(), CanDraw(), m_caps.maxPrimitiveCount, m_stream, m_streamOffset,
            m_streamStride,      m_indices};
}

// Written in its place in the frame's list, which keeps its room from
// frame to frame; the caller fills in what its kind of draw records. The
// scenery draws mesh by mesh, so this is inlined into every draw.
inline DrawRecord& HeadlessGraphicsDevice::NewRecord(DrawRecord::Kind kind)
{
    // The reference stays valid only until the next draw adds a record, so each draw fills in its
    // record before it returns.
    DrawRecord& record = m_frameDraws.emplace_back();
    record.kind = kind;
    // Keeps the vertex format and stage 0 texture as they were at draw time; later Set calls leave
    // this record as it is.
    record.vertexFormat = m_states.GetFVF();
    record.texture0 = m_textures[0];
    ++m_drawCount;
    return record;
}

HResult HeadlessGraphicsDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                              std::uint32_t primitiveCount)
{
    std::uint64_t vertices = 0;
    // The check also works out how many vertices the draw reads. They are counted in 64 bits, and
    // the narrowing below depends on the check having fitted them inside the buffer.
    const HResult checked = CheckStreamDraw(Bindings(), type, startVertex, primitiveCount, &vertices);
    // A draw that passes while CanDraw says no returns the check's success and records nothing.
    if (Failed(checked) || !CanDraw())
        return checked;
    DrawRecord& record = NewRecord(DrawRecord::Kind::Primitive);
    record.type = type;
    record.primitiveCount = primitiveCount;
    record.startVertex = startVertex;
    record.vertexCount = static_cast<std::uint32_t>(vertices);
    record.stride = m_streamStride;
    record.vertexBuffer = m_stream;
    return S_OK;
}

// The switch lives in the shared system state, not in this device, so it applies to every draw
// that reads it.
void HeadlessGraphicsDevice::SetDrawIndexCheck(bool on) { GetSystem().checkDrawIndices = on; }

bool HeadlessGraphicsDevice::IsDrawIndexCheckOn() { return GetSystem().checkDrawIndices; }

void HeadlessGraphicsDevice::SetDrawDetail(bool on) { GetSystem().keepDrawDetail = on; }

bool HeadlessGraphicsDevice::IsDrawDetailOn() { return GetSystem().keepDrawDetail; }

HResult HeadlessGraphicsDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex,
                                                     std::uint32_t minIndex, std::uint32_t vertexCount,
                                                     std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    const HResult checked = CheckIndexedDraw(Bindings(), type, baseVertex, minIndex, vertexCount, startIndex,
                                             primitiveCount, GetSystem().checkDrawIndices);
    if (Failed(checked) || !CanDraw())
        return checked;
    DrawRecord& record = NewRecord(DrawRecord::Kind::IndexedPrimitive);
    record.type = type;
    record.primitiveCount = primitiveCount;
    record.baseVertex = baseVertex;
    record.minIndex = minIndex;
    record.vertexCount = vertexCount;
    record.startIndex = startIndex;
    record.stride = m_streamStride;
    record.vertexBuffer = m_stream;
    record.indexBuffer = m_indices;
    return S_OK;
}

HResult HeadlessGraphicsDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount,
                                                const void* vertices, std::uint32_t stride)
{
    std::uint32_t count = 0;
    const HResult checked = CheckUserDraw(Bindings(), type, primitiveCount, vertices, stride, &count);
    if (Failed(checked) || !CanDraw())
        return checked;
    DrawRecord& record = NewRecord(DrawRecord::Kind::UserPrimitive);
    record.type = type;
    record.primitiveCount = primitiveCount;
    record.vertexCount = count;
    record.stride = stride;
    // Each draw's vertices are appended to the frame's byte list. With 100 bytes already there, 6
    // vertices of stride 24 get offset 100 and length 144, so they fill bytes 100 to 243.
    record.userOffset = static_cast<std::uint32_t>(m_frameUserBytes.size());
    record.userLength = count * stride;
    const auto* source = static_cast<const std::uint8_t*>(vertices);
    m_frameUserBytes.insert(m_frameUserBytes.end(), source, source + record.userLength);
    // The stream binding is undefined after a user-memory draw.
    m_stream = nullptr;
    m_streamOffset = 0;
    m_streamStride = 0;
    return S_OK;
}

// ---- Loss and reset ----

HResult HeadlessGraphicsDevice::TestCooperativeLevel() const { return m_frame.TestCooperativeLevel(); }

void HeadlessGraphicsDevice::LoseDevice() { m_frame.Lose(); }

void HeadlessGraphicsDevice::AllowReset() { m_frame.AllowReset(); }

void HeadlessGraphicsDevice::ResizeWindow(std::uint32_t width, std::uint32_t height)
{
    // A zero size, as when the window is minimised, or an unchanged size changes nothing; any
    // other size makes a working device wait for a reset.
    if (width == 0 || height == 0 || (width == m_windowWidth && height == m_windowHeight))
        return;
    m_windowWidth = width;
    m_windowHeight = height;
    m_frame.RequireReset();
}

void HeadlessGraphicsDevice::SwitchFullscreen()
{
    // Flips windowed in the current parameters; the Reset that must follow replaces them with the
    // caller's.
    m_parameters.windowed = !m_parameters.windowed;
    m_frame.RequireReset();
}

HResult HeadlessGraphicsDevice::Reset(const PresentParameters& parameters)
{
    // Live default-pool resources make this fail with kInvalidCall, and CheckReset then leaves
    // even a working device waiting for a reset.
    const HResult allowed = m_frame.CheckReset(GetLiveResourceCount(ResourcePool::Default) > 0);
    if (Failed(allowed))
        return allowed;
    m_parameters = parameters;
    // States and bindings go back to their defaults. Resources in other pools stay alive and
    // tracked.
    RestoreDefaultStates();
    m_frame.Restart();
    ++m_resetCount;
    return S_OK;
}

} // namespace platform
