/*
 * Holds a piece of sky geometry on the graphics device: a texture, up to two effects, a source
 * vertex list, a drawing list made from it, and an index list. FillBuffers sets the lists, makes
 * or grows the device buffers and copies the drawing list and indices into them. TransformVertices
 * only rewrites the drawing list, so a later FillBuffers must follow before the change shows. Draw
 * binds the buffers and draws a triangle list through effect B, effect A or no effect. Textures,
 * effects and buffers are made on the renderer's device, while Draw uses the device set through
 * SetSkyDevice.
 */
#include "DynamicSky/VertexObject.h"

#include <algorithm>
#include <cstring>

#include "Render/PRender.h"
#include "core/FileReader.h"
#include "core/Log.h"
#include "platform/Effect.h"
#include "platform/MatrixMath.h"
#include "platform/TextureLoader.h"
#include "DynamicSky/SkyImports.h"

namespace {

// These are the source name and the failure codes ReportDXError is given for a texture, effect A
// and effect B failure.
constexpr const char* kSourceName = "DynamicSky\\VertexObject";
constexpr int kTextureFailureLine = 50;
constexpr int kEffectAFailureLine = 114;
constexpr int kEffectBFailureLine = 149;

// Returns null when no renderer is imported; every creation below then fails.
platform::GraphicsDevice* RendererDevice()
{
    CPRender* render = GetSkyImports().render;
    return render ? render->GetDevice() : nullptr;
}

// Nulling after Release lets the destructor and later loads call this again without releasing
// twice.
template <class Resource> void ReleaseResource(Resource*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

} // namespace

platform::GraphicsDevice* GetSkyDevice() { return GetSkyImports().device; }
// This is the device Draw binds and draws on; it is separate from the renderer's device used for
// creation.
void SetSkyDevice(platform::GraphicsDevice* device) { Imports<SkyImports>().device = device; }

CPVertexObject::CPVertexObject() : m_transform(IdentityMatrix()) {}

CPVertexObject::~CPVertexObject()
{
    // The texture and buffers are released by hand; the effects are owned through unique_ptr.
    ReleaseResource(m_texture);
    m_effectA.reset();
    m_effectB.reset();
    ReleaseResource(m_indexBuffer);
    ReleaseResource(m_vertexBuffer);
}

// Only the effects get lost and reset notices here; the buffers are made in the managed pool.
void CPVertexObject::OnLostDevice()
{
    if (m_effectA)
        m_effectA->OnLostDevice();
    if (m_effectB)
        m_effectB->OnLostDevice();
}

void CPVertexObject::OnResetDevice()
{
    if (m_effectA)
        m_effectA->OnResetDevice();
    if (m_effectB)
        m_effectB->OnResetDevice();
}

// Reads the whole file and makes the texture from memory. The old texture is released only after
// the new one exists, so a failed load keeps the previous texture.
HResult CPVertexObject::LoadTexture(const std::string& fileName)
{
    CPFileReader reader(fileName, false);
    const HResult read = reader.Load();
    if (Failed(read))
        return read;

    platform::Texture* texture = nullptr;
    std::string why;
    const HResult result =
        platform::CreateTextureFromFileInMemory(RendererDevice(), reader.GetData(), reader.GetDataSize(),
                                                platform::TextureFileRequest{}, &texture, &why);
    if (Failed(result)) {
        ReportDXError(kSourceName, kTextureFailureLine, result);
        LogLine("Sky texture \"" + fileName + "\" cannot be made a texture: " + why);
        return result;
    }
    ReleaseResource(m_texture);
    m_texture = texture;
    return result;
}

HResult CPVertexObject::LoadEffectA(const std::string& fileName)
{
    return LoadEffect(fileName, m_effectA, kEffectAFailureLine);
}

HResult CPVertexObject::LoadEffectB(const std::string& fileName)
{
    return LoadEffect(fileName, m_effectB, kEffectBFailureLine);
}

HResult CPVertexObject::LoadEffect(const std::string& fileName, std::unique_ptr<platform::Effect>& effect,
                                   int failureLine)
{
    // Unlike the texture, a failed effect load leaves no effect in that slot, and Draw then falls
    // back or fails.
    effect.reset();
    CPFileReader reader(fileName, false);
    const HResult read = reader.Load();
    if (Failed(read))
        return read;

    std::string why;
    effect = platform::Effect::Create(reinterpret_cast<const char*>(reader.GetData()), reader.GetDataSize(),
                                      nullptr, &why, RendererDevice());
    if (!effect) {
        ReportDXError(kSourceName, failureLine, platform::kInvalidData);
        LogLine("Sky effect \"" + fileName + "\" cannot be made an effect: " + why);
        return platform::kInvalidData;
    }
    // The first valid technique is chosen; with none, the effect is kept with whatever technique
    // it starts with.
    if (const platform::EffectTechnique* technique = effect->FindNextValidTechnique(nullptr))
        effect->SetTechnique(technique);
    return S_OK;
}

// Example: with 4 source vertices and 2 in the drawing list, source vertices 2 and 3 are appended
// first. All 4 source positions are then transformed into the drawing list, one CPMeshVertex
// stride apart.
HResult CPVertexObject::TransformVertices(const Matrix4& matrix)
{
    if (m_drawingList.size() < m_sourceList.size())
        m_drawingList.insert(m_drawingList.end(), m_sourceList.begin() + m_drawingList.size(),
                             m_sourceList.end());
    TransformPoints(m_sourceList.data(), sizeof(CPMeshVertex), m_drawingList.data(), sizeof(CPMeshVertex),
                    m_sourceList.size(), matrix);
    return S_OK;
}

HResult CPVertexObject::FillBuffers(const std::vector<CPMeshVertex>& vertices,
                                    const std::vector<std::uint16_t>& indices, bool keepDrawing)
{
    // With keepDrawing the drawing list, which may hold transformed vertices, is kept and only
    // grown. For example, 10 drawn vertices and 6 new ones still need room for 10.
    const std::size_t drawingCount =
        keepDrawing ? std::max(m_drawingList.size(), vertices.size()) : vertices.size();
    // On this failure nothing is changed: the lists and buffers stay as they were.
    if (drawingCount > kMaxVertices || indices.size() > kMaxIndices) {
        LogLine("Sky geometry of " + std::to_string(drawingCount) + " vertices and " +
                std::to_string(indices.size()) + " indices does not fit its buffers (at most " +
                std::to_string(kMaxVertices) + " and " + std::to_string(kMaxIndices) + ")");
        return E_FAIL;
    }
    // The buffers hold what the first fill needs (a sky quad is four
    // vertices, a dome a few thousand) and are made anew only when a later
    // fill needs more, which the sky's own refills never do.
    if (!m_vertexBuffer || !m_indexBuffer || drawingCount > m_vertexCapacity ||
        indices.size() > m_indexCapacity) {
        const HResult created = CreateBuffers(static_cast<std::uint32_t>(drawingCount),
                                              static_cast<std::uint32_t>(indices.size()));
        if (Failed(created))
            return created;
    }
    // The sky refills from its own lists every frame: copying a list onto
    // itself is skipped, so no frame allocates.
    if (&vertices != &m_sourceList)
        m_sourceList = vertices;
    // Without keepDrawing the drawing list becomes an untransformed copy of the source list.
    if (!keepDrawing)
        m_drawingList = m_sourceList;
    else if (m_drawingList.size() < m_sourceList.size())
        m_drawingList.insert(m_drawingList.end(), m_sourceList.begin() + m_drawingList.size(),
                             m_sourceList.end());
    if (&indices != &m_indices)
        m_indices = indices;
    return CopyIntoBuffers();
}

HResult CPVertexObject::CreateBuffers(std::uint32_t vertices, std::uint32_t indices)
{
    // The old buffers go first. If creation fails, no buffers are left and both capacities are
    // zero, so Draw returns E_FAIL.
    ReleaseResource(m_vertexBuffer);
    ReleaseResource(m_indexBuffer);
    m_vertexCapacity = 0;
    m_indexCapacity = 0;
    // Never empty: a buffer of no bytes is no buffer to a device.
    vertices = std::max<std::uint32_t>(vertices, 1);
    indices = std::max<std::uint32_t>(indices, 1);
    platform::GraphicsDevice* device = RendererDevice();
    if (!device) {
        LogLine("Sky buffers cannot be made: there is no graphics device");
        return E_FAIL;
    }
    HResult result = device->CreateVertexBuffer(vertices * static_cast<std::uint32_t>(sizeof(CPMeshVertex)),
                                                platform::usage::kWriteOnly, kMeshVertexFormat,
                                                platform::ResourcePool::Managed, &m_vertexBuffer);
    if (Succeeded(result))
        result = device->CreateIndexBuffer(indices * static_cast<std::uint32_t>(sizeof(std::uint16_t)),
                                           platform::usage::kWriteOnly, platform::IndexFormat::Index16,
                                           platform::ResourcePool::Managed, &m_indexBuffer);
    // A vertex buffer made before a failed index buffer is released too, so the two buffers exist
    // together or not at all.
    if (Failed(result)) {
        ReleaseResource(m_vertexBuffer);
        ReleaseResource(m_indexBuffer);
        LogLine("Sky buffers cannot be made: the device refused them");
        return result;
    }
    m_vertexCapacity = vertices;
    m_indexCapacity = indices;
    return result;
}

// Copies the drawing list, not the source list, from offset 0. Buffer bytes past the copied length
// keep whatever they held before.
HResult CPVertexObject::CopyIntoBuffers()
{
    const std::uint32_t vertexBytes = static_cast<std::uint32_t>(m_drawingList.size() * sizeof(CPMeshVertex));
    const std::uint32_t indexBytes = static_cast<std::uint32_t>(m_indices.size() * sizeof(std::uint16_t));
    // A lock of 0 bytes would take the whole buffer: an empty list needs
    // no copy.
    if (vertexBytes > 0) {
        void* data = nullptr;
        const HResult locked = m_vertexBuffer->Lock(0, vertexBytes, &data, 0);
        if (Failed(locked)) {
            LogLine("Sky vertex buffer cannot be locked");
            return locked;
        }
        std::memcpy(data, m_drawingList.data(), vertexBytes);
        m_vertexBuffer->Unlock();
    }
    if (indexBytes > 0) {
        void* data = nullptr;
        const HResult locked = m_indexBuffer->Lock(0, indexBytes, &data, 0);
        if (Failed(locked)) {
            LogLine("Sky index buffer cannot be locked");
            return locked;
        }
        std::memcpy(data, m_indices.data(), indexBytes);
        m_indexBuffer->Unlock();
    }
    return S_OK;
}

// Draws m_indices.size() / 3 triangles. For example, 6 indices give 2 triangles, and a trailing
// index or two beyond a multiple of three is ignored.
HResult CPVertexObject::Draw()
{
    platform::GraphicsDevice* device = GetSkyImports().device;
    if (!device || !m_vertexBuffer || !m_indexBuffer)
        return E_FAIL;
    device->SetFVF(kMeshVertexFormat);
    device->SetIndices(m_indexBuffer);
    device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(CPMeshVertex));

    platform::Effect* effect = m_useEffectB ? m_effectB.get() : m_effectA.get();
    if (effect)
        return DrawWithEffect(device, effect);
    // When effect B is chosen but was not loaded, nothing draws. A missing effect A falls through
    // to drawing without an effect.
    if (m_useEffectB)
        return E_FAIL;
    return device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0,
                                        static_cast<std::uint32_t>(m_drawingList.size()), 0,
                                        static_cast<std::uint32_t>(m_indices.size() / 3));
}

// The texture is bound only when the effect has a "tex0" parameter. Drawing happens once per pass,
// and the result of the last pass is returned, so an effect with zero passes gives E_FAIL.
HResult CPVertexObject::DrawWithEffect(platform::GraphicsDevice* device, platform::Effect* effect)
{
    if (platform::EffectParameter* parameter = effect->ParameterByName("tex0"))
        effect->SetTexture(parameter, m_texture);
    unsigned passes = 0;
    // When Begin fails, End is not called and nothing is drawn.
    if (Failed(effect->Begin(&passes)))
        return E_FAIL;
    HResult result = E_FAIL;
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        result = device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0,
                                              static_cast<std::uint32_t>(m_drawingList.size()), 0,
                                              static_cast<std::uint32_t>(m_indices.size() / 3));
        effect->EndPass();
    }
    effect->End();
    return result;
}
