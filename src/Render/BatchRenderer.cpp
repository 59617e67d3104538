#include "Render/BatchRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/ObjectCast.h"
#include "Render/BaseCamera.h"
#include "Render/EffectLibrary.h"
#include "Render/IVBlock.h"
#include "Render/Material.h"
#include "Render/PEffect.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PTexture.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderObject.h"
#include "Render/Renderable.h"
#include "Render/StaticBatches.h"
#include "Render/StaticMesh.h"
#include "Render/TextureBlock.h"
#include "core/Log.h"
#include "platform/Effect.h"
#include "platform/EffectParameter.h"
#include "platform/GraphicsDevice.h"
#include "platform/InstancedDraws.h"
#include "platform/Math.h"

using namespace platform;

namespace {

const void* TextureOf(const CPTexture* texture)
{
    if (!texture)
        return nullptr;
    if (texture->GetTexture())
        return texture->GetTexture();
    return texture->GetCubeTexture();
}

// Whether an effect file's state value reads as set (true or a number
// other than 0) or clear; anything else reads as neither.
bool StateIs(const std::string& value, bool set)
{
    std::uint32_t number = 0;
    return ReadStateValue(value, &number) && (number != 0) == set;
}

bool PassCovers(const EffectPass& pass)
{
    for (const auto& [name, value] : pass.states) {
        if (SameIgnoringCase(name, "AlphaBlendEnable") && !StateIs(value, false))
            return false;
        if ((SameIgnoringCase(name, "ZEnable") || SameIgnoringCase(name, "ZWriteEnable")) &&
            !StateIs(value, true))
            return false;
        if (SameIgnoringCase(name, "ZFunc"))
            return false;
    }
    return true;
}

// The value a pass gives a state, as the device reads it ("true", "false"
// or a whole number; the first it can read), else the device's own.
std::uint32_t PassStateOr(const EffectPass& pass, const char* name, std::uint32_t deviceValue)
{
    std::uint32_t value = 0;
    for (const auto& [state, written] : pass.states)
        if (SameIgnoringCase(state, name) && ReadStateValue(written, &value))
            return value;
    return deviceValue;
}

// Whether every vertex is fully transparent: its colour's alpha is 0. A
// colour of no bits at all is no colour written, which shades as white.
bool AllClear(const CPMeshVertex* vertices, int count)
{
    if (!vertices || count <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t diffuse = vertices[i].diffuse;
        if ((diffuse >> 24) != 0 || diffuse == 0)
            return false;
    }
    return true;
}

} // namespace

CPBatchRenderer::CPBatchRenderer(GraphicsDevice& device, CPEffectLibrary* effects)
    : m_device(device), m_effects(effects), m_view(IdentityMatrix()), m_projection(IdentityMatrix()),
      m_passWorld(IdentityMatrix())
{
    CPEffect* shared = m_effects ? m_effects->GetSharedEffect() : nullptr;
    m_shared = shared ? shared->GetEffect() : nullptr;
    m_instanced = dynamic_cast<InstancedDraws*>(&device);
    m_writesBytes = device.ReadsDynamicBytes();
    m_setsEffectValues = device.ReadsEffectValues();
}

void CPBatchRenderer::BeginPass(const CPBaseCamera& camera, const Matrix4& world, const Light& light,
                                const ColorValue& ambient, float time)
{
    m_time = time;
    m_view = camera.GetView();
    m_projection = camera.GetProjection();
    m_passWorld = world;
    m_passIsIdentity = IsExactIdentity(world);
    Effect* effect = m_shared;
    if (!effect)
        return;

    const Matrix4& view = camera.GetView();
    const Matrix4& projection = camera.GetProjection();
    Matrix4 viewInverse;
    Vector3 eye;
    if (auto* perspective = ObjectCast<const CPPerspectiveCamera>(&camera)) {
        viewInverse = perspective->GetInverseView();
        eye = const_cast<CPPerspectiveCamera*>(perspective)->Eye();
    } else {
        if (!Invert(view, viewInverse))
            viewInverse = IdentityMatrix();
        eye = {viewInverse.m[3][0], viewInverse.m[3][1], viewInverse.m[3][2]};
    }
    const Matrix4 worldView = world * view;
    const auto set = [&](CPEffectLibrary::SharedParameter which, auto&& apply) {
        if (EffectParameter* handle = m_effects->GetSharedHandle(which))
            apply(handle);
    };
    set(CPEffectLibrary::kViewInverse, [&](EffectParameter* h) { effect->SetMatrix(h, viewInverse); });
    set(CPEffectLibrary::kLight, [&](EffectParameter* h) {
        effect->SetVector(h, {light.direction.x, light.direction.y, light.direction.z, 0.0f});
    });
    set(CPEffectLibrary::kLightColor, [&](EffectParameter* h) {
        effect->SetVector(h, {light.diffuse.r, light.diffuse.g, light.diffuse.b, light.diffuse.a});
    });
    set(CPEffectLibrary::kWorldViewProjection,
        [&](EffectParameter* h) { effect->SetMatrix(h, worldView * projection); });
    set(CPEffectLibrary::kViewProjection,
        [&](EffectParameter* h) { effect->SetMatrix(h, view * projection); });
    set(CPEffectLibrary::kWorldView, [&](EffectParameter* h) { effect->SetMatrix(h, worldView); });
    set(CPEffectLibrary::kAmbient, [&](EffectParameter* h) {
        effect->SetVector(h, {ambient.r, ambient.g, ambient.b, 1.0f});
    });
    set(CPEffectLibrary::kCameraPos, [&](EffectParameter* h) {
        effect->SetVector(h, {eye.x, eye.y, eye.z, 1.0f});
    });
}

int CPBatchRenderer::Draw(CPIVBlock& batch)
{
    CPIVertexBuffer* buffer = batch.GetBuffer();
    if (!buffer || batch.GetVertexCount() <= 0)
        return 0;
    const int vertexLimit = std::min(buffer->GetSlotVertices(), CPIVertexBuffer::kMaxBaseVertices);
    const auto& renderables = batch.GetRenderables();
    // The bytes are written where the device reads them or the clear
    // ranges are looked for in them.
    const bool write = m_skipClearRanges || m_writesBytes;
    std::size_t next = 0;
    int draws = 0;
    bool firstRange = true;
    while (next < renderables.size()) {
        // The first range is locked for the batch's counts; a batch larger
        // than a slot goes on in whole slots.
        const int vertices = firstRange ? std::min(batch.GetVertexCount(), buffer->GetSlotVertices()) : 0;
        const int indices = firstRange ? std::min(batch.GetIndexCount(), buffer->GetSlotIndices()) : 0;
        firstRange = false;
        if (!buffer->Lock(vertices, indices, true, -1))
            return draws;
        buffer->ClearWritten();
        for (; next < renderables.size(); ++next) {
            auto* renderable = static_cast<CPRenderable*>(renderables[next].Get());
            if (renderable->IsDisabled())
                continue;
            const int vertexCount = renderable->GetVertexCount();
            const int indexCount = renderable->GetIndexCount();
            if (vertexCount <= 0)
                continue;
            if (vertexCount > vertexLimit || indexCount > buffer->GetSlotIndices()) {
                if (!batch.IsOversizeReported())
                    LogLine("CPBatchRenderer: " + renderable->GetTypeName() + " of " +
                            std::to_string(vertexCount) + " vertices and " + std::to_string(indexCount) +
                            " indices is larger than a buffer slot; not drawn (reported once)");
                batch.SetOversizeReported();
                continue;
            }
            if (!buffer->HasRoomFor(vertexCount, indexCount))
                break;
            buffer->AddRenderable(*renderable, write);
        }
        // The vertices are read while the range is still locked.
        const bool clear = m_skipClearRanges &&
                           AllClear(buffer->GetWrittenVertices(), buffer->GetVerticesWritten()) &&
                           BlendsBySourceAlpha(batch);
        buffer->Unlock(true);
        if (buffer->GetIndicesWritten() > 0 && !clear) {
            DrawRange(batch);
            ++draws;
        }
    }
    return draws;
}

void CPBatchRenderer::DrawRange(CPIVBlock& batch)
{
    CPIVertexBuffer& buffer = *batch.GetBuffer();
    const int slot = buffer.GetFilledSlot();
    m_device.SetStreamSource(0, buffer.GetVertexBuffer(slot), 0, sizeof(CPMeshVertex));
    m_device.SetIndices(buffer.GetIndexBuffer(slot));
    m_device.SetFVF(kMeshVertexFormat);
    DrawIndexed(Resolve(batch.GetMaterial()), static_cast<std::uint32_t>(buffer.GetVerticesWritten()),
                static_cast<std::uint32_t>(buffer.GetIndicesWritten() / 3));
}

// The world matrix reaches the device for every mesh; the shared effect's
// products are worked out only where there is a shared effect whose values
// the device reads.
inline void CPBatchRenderer::SetWorld(const Matrix4& world)
{
    m_device.SetTransform(TransformState::World, world);
    if (m_shared && m_setsEffectValues)
        SetSharedWorld(world);
}

inline void CPBatchRenderer::DrawTriangles(std::uint32_t vertexCount, std::uint32_t triangles)
{
    m_device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, vertexCount, 0, triangles);
}

inline void CPBatchRenderer::DrawEffectPasses(Effect& fx, unsigned passes, std::uint32_t vertexCount,
                                              std::uint32_t triangles)
{
    for (unsigned pass = 0; pass < passes; ++pass) {
        fx.BeginPass(pass);
        DrawTriangles(vertexCount, triangles);
        fx.EndPass();
    }
}

namespace {

// The holder's static mesh when the batch draws it from its own buffers:
// only a mesh render object is ever disabled.
const CPStaticMesh* DrawnStaticMesh(const CPObjectPtr& listed, const CPRenderObject** holder)
{
    *holder = AsRenderObject(static_cast<CPRenderable*>(listed.Get()));
    if (!*holder || !(*holder)->IsDisabled())
        return nullptr;
    const CPStaticMesh* mesh = (*holder)->GetStaticMesh();
    if (!mesh || !mesh->vertexBuffer || !mesh->indexBuffer || mesh->triangleCount <= 0)
        return nullptr;
    return mesh;
}

bool SamePlacement(const Matrix4& a, const Matrix4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

int CPBatchRenderer::DrawStaticMeshes(CPIVBlock& batch)
{
    // The material's effect is begun once for all the batch's meshes: its
    // values are the same for each, and each mesh still draws in passes of
    // its own. A batch without a static mesh (most of the dynamic ones)
    // never looks its material up.
    StaticDraw draw;
    const auto& listed = batch.GetRenderables();
    const bool merging = m_staticBatches && m_staticBatches->IsEnabled();
    for (std::size_t i = 0; i < listed.size();) {
        const CPRenderObject* holder = nullptr;
        const CPStaticMesh* mesh = DrawnStaticMesh(listed[i++], &holder);
        if (!mesh)
            continue;
        if (!draw.resolved) {
            draw.material = Resolve(batch.GetMaterial());
            draw.resolved = true;
        }
        // The meshes after it placed exactly where it is make one run.
        const Matrix4& transform = holder->GetTransform();
        std::array<const CPStaticMesh*, kMaxRun> run{mesh};
        std::array<const CPRenderObject*, kMaxRun> holders{holder};
        std::size_t count = 1;
        std::size_t after = i;
        for (std::size_t k = i; merging && k < listed.size() && count < kMaxRun; ++k) {
            const CPRenderObject* next = nullptr;
            const CPStaticMesh* nextMesh = DrawnStaticMesh(listed[k], &next);
            if (!nextMesh)
                continue;
            if (!SamePlacement(next->GetTransform(), transform))
                break;
            holders[count] = next;
            run[count++] = nextMesh;
            after = k + 1;
        }
        SetWorld(Placed(transform));
        draw.placed = true;
        // Parts drawn in several passes each go pass by pass, part by part:
        // the passes are known once the effect is begun.
        if (count > 1) {
            OpenEffect(draw);
            if (draw.material.fx && draw.passes > 1)
                count = 1;
        }
        // A run that no merged mesh holds whole, one part after another,
        // goes with the parts listed after it in one call where it can.
        CPStaticBatches::Range whole;
        if (count > 1 && m_staticBatches->Find(holders.data(), run.data(), count, &whole) < count) {
            if (const std::size_t drawn = DrawParts(listed, i - 1, draw); drawn > i - 1) {
                i = drawn;
                continue;
            }
        }
        if (count == 1) {
            i = DrawInstances(listed, i - 1, draw);
            continue;
        }
        // The run in the stretches the merged meshes hold, the rest part by
        // part.
        for (std::size_t j = 0; j < count;) {
            CPStaticBatches::Range range;
            const std::size_t taken = m_staticBatches->Find(&holders[j], &run[j], count - j, &range);
            DrawStaticMesh(taken > 0 ? range : Whole(*run[j]), draw);
            j += taken > 0 ? taken : 1;
        }
        i = after;
    }
    if (draw.begun)
        draw.material.fx->End();
    // The batches after these are written in world space.
    if (draw.placed)
        SetWorld(m_passWorld);
    return draw.draws;
}

// The scene pass places by the identity: a mesh's own transform is then
// the product, to the bit, whenever the product would be.
Matrix4 CPBatchRenderer::Placed(const Matrix4& transform) const
{
    if (m_passIsIdentity && IdentityKeeps(transform))
        return transform;
    return transform * m_passWorld;
}

std::size_t CPBatchRenderer::DrawInstances(const std::vector<CPObjectPtr>& listed, std::size_t first,
                                           StaticDraw& draw)
{
    if (const std::size_t after = DrawParts(listed, first, draw); after > first)
        return after;
    const CPRenderObject* holder = nullptr;
    const CPStaticMesh* mesh = DrawnStaticMesh(listed[first], &holder);
    // Meshes of the same shape listed next (the same mesh, or another
    // with the very same bytes, as a car's wheels are), wherever they
    // stand, as far as one call of the device takes; an effect of several
    // passes draws each alone.
    std::array<Matrix4, InstancedDraws::kMaxInstances> worlds;
    worlds[0] = Placed(holder->GetTransform());
    std::uint32_t count = 1;
    std::size_t after = first + 1;
    if (m_instanced && m_staticBatches && m_staticBatches->IsInstancing()) {
        OpenEffect(draw);
        const bool onePass = !draw.material.fx || draw.passes == 1;
        for (std::size_t k = after; onePass && k < listed.size() && count < worlds.size(); ++k) {
            const CPRenderObject* next = nullptr;
            const CPStaticMesh* nextMesh = DrawnStaticMesh(listed[k], &next);
            if (!nextMesh || nextMesh->shape != mesh->shape)
                break;
            worlds[count++] = Placed(next->GetTransform());
            after = k + 1;
        }
    }
    if (count == 1) {
        DrawStaticMesh(Whole(*mesh), draw);
        return after;
    }
    m_device.SetStreamSource(0, mesh->vertexBuffer, 0, sizeof(CPMeshVertex));
    m_device.SetIndices(mesh->indexBuffer);
    m_device.SetFVF(kMeshVertexFormat);
    ++draw.draws;
    const auto vertices = static_cast<std::uint32_t>(mesh->vertexCount);
    const auto triangles = static_cast<std::uint32_t>(mesh->triangleCount);
    const auto drawAll = [&] {
        m_instanced->DrawIndexedInstances(PrimitiveType::TriangleList, 0, vertices, 0, triangles,
                                          worlds.data(), count);
    };
    if (!draw.material.fx) {
        m_device.SetTexture(0, draw.material.fixedTexture);
        drawAll();
    } else if (draw.begun) {
        draw.material.fx->BeginPass(0);
        drawAll();
        draw.material.fx->EndPass();
    }
    // The device's world is the last placement; the shared effect's
    // follows it.
    if (m_shared && m_setsEffectValues)
        SetSharedWorld(worlds[count - 1]);
    return after;
}

std::size_t CPBatchRenderer::DrawParts(const std::vector<CPObjectPtr>& listed, std::size_t first,
                                       StaticDraw& draw)
{
    if (!m_instanced || !m_staticBatches || !m_staticBatches->IsListingParts())
        return first;
    OpenEffect(draw);
    if (draw.material.fx && (!draw.begun || draw.passes != 1))
        return first;
    // The static meshes listed from `first` that are parts of one merged
    // mesh, in the order listed; what the batch draws from its dynamic
    // buffer is passed over.
    CPStaticBatches::Listing listing;
    std::array<const CPRenderObject*, CPStaticBatches::Listing::kMaxParts> holders{};
    std::size_t after = first;
    for (std::size_t k = first; k < listed.size(); ++k) {
        const CPRenderObject* holder = nullptr;
        const CPStaticMesh* mesh = DrawnStaticMesh(listed[k], &holder);
        if (!mesh)
            continue;
        if (!m_staticBatches->List(listing, holder, mesh))
            break;
        holders[listing.count - 1] = holder;
        after = k + 1;
    }
    CPStaticBatches::ListedDraw parts;
    if (listing.count < 2 || !m_staticBatches->WriteListing(listing, &parts))
        return first;
    std::array<Matrix4, InstancedDraws::kMaxInstances> worlds;
    for (std::size_t i = 0; i < listing.count; ++i)
        worlds[i] = Placed(holders[parts.listed[i]]->GetTransform());
    m_device.SetStreamSource(0, parts.vertices, 0, sizeof(CPMeshVertex));
    m_device.SetIndices(parts.indices);
    m_device.SetFVF(kMeshVertexFormat);
    ++draw.draws;
    const auto count = static_cast<std::uint32_t>(listing.count);
    const auto drawAll = [&] {
        m_instanced->DrawIndexedParts(PrimitiveType::TriangleList, parts.firstVertex, parts.vertexCount, 0,
                                      parts.triangles, worlds.data(), parts.ends.data(), count);
    };
    if (!draw.material.fx) {
        m_device.SetTexture(0, draw.material.fixedTexture);
        drawAll();
    } else {
        draw.material.fx->BeginPass(0);
        drawAll();
        draw.material.fx->EndPass();
    }
    // The device's world is the placement of the part with the last
    // vertices; the shared effect's follows it.
    if (m_shared && m_setsEffectValues)
        SetSharedWorld(worlds[count - 1]);
    return after;
}

CPStaticBatches::Range CPBatchRenderer::Whole(const CPStaticMesh& mesh)
{
    return {&mesh, 0, static_cast<std::uint32_t>(mesh.vertexCount), 0,
            static_cast<std::uint32_t>(mesh.triangleCount)};
}

void CPBatchRenderer::OpenEffect(StaticDraw& draw)
{
    const MaterialDraw& material = draw.material;
    if (!material.fx || draw.opened)
        return;
    draw.opened = true;
    if (m_setsEffectValues)
        SetEffectValues(material);
    draw.begun = Succeeded(material.fx->Begin(&draw.passes));
}

void CPBatchRenderer::DrawStaticMesh(const CPStaticBatches::Range& range, StaticDraw& draw)
{
    const MaterialDraw& material = draw.material;
    const CPStaticMesh& mesh = *range.mesh;
    m_device.SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(CPMeshVertex));
    m_device.SetIndices(mesh.indexBuffer);
    m_device.SetFVF(kMeshVertexFormat);
    ++draw.draws;
    if (!material.fx) {
        m_device.SetTexture(0, material.fixedTexture);
        DrawTriangles(range);
        return;
    }
    OpenEffect(draw);
    if (!draw.begun)
        return;
    for (unsigned pass = 0; pass < draw.passes; ++pass) {
        material.fx->BeginPass(pass);
        DrawTriangles(range);
        material.fx->EndPass();
    }
}

inline void CPBatchRenderer::DrawTriangles(const CPStaticBatches::Range& range)
{
    m_device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, range.firstVertex, range.vertexCount,
                                  range.firstIndex, range.triangles);
}

void CPBatchRenderer::SetSharedWorld(const Matrix4& world)
{
    Effect* effect = m_shared;
    const Matrix4 worldView = world * m_view;
    if (EffectParameter* handle = m_effects->GetSharedHandle(CPEffectLibrary::kWorldViewProjection))
        effect->SetMatrix(handle, worldView * m_projection);
    if (EffectParameter* handle = m_effects->GetSharedHandle(CPEffectLibrary::kWorldView))
        effect->SetMatrix(handle, worldView);
}

CPBatchRenderer::MaterialDraw CPBatchRenderer::Resolve(const CPObjectPtr& materialObject)
{
    MaterialDraw draw;
    auto* material = materialObject.As<CPMaterial>();
    if (!material)
        return draw;
    draw.effect = material->GetEffect();
    draw.textures = material->GetTextureBlock();
    draw.fx = draw.effect ? draw.effect->GetEffect() : nullptr;
    if (!draw.fx && draw.textures && draw.textures->GetTextureCount() > 0)
        if (const CPTexture* first = draw.textures->GetTexture(0))
            draw.fixedTexture = first->GetTexture();
    return draw;
}

bool CPBatchRenderer::DrawsOpaque(const CPIVBlock& batch) const
{
    const std::uint32_t depthTest = m_device.GetRenderState(RenderState::ZFunc);
    if (m_device.GetRenderState(RenderState::AlphaBlendEnable) != state::kFalse ||
        m_device.GetRenderState(RenderState::ZEnable) == state::kZBufferOff ||
        m_device.GetRenderState(RenderState::ZWriteEnable) == state::kFalse ||
        (depthTest != state::kCompareLessEqual && depthTest != state::kCompareLess))
        return false;
    const Effect* fx = Resolve(batch.GetMaterial()).fx;
    if (!fx)
        return true;
    const EffectTechnique* technique = fx->CurrentTechnique();
    if (!technique)
        return false;
    for (const EffectPass& pass : technique->passes)
        if (!PassCovers(pass))
            return false;
    return true;
}

bool CPBatchRenderer::BlendsBySourceAlpha(const CPIVBlock& batch) const
{
    const Effect* fx = Resolve(batch.GetMaterial()).fx;
    const EffectTechnique* technique = fx ? fx->CurrentTechnique() : nullptr;
    if (!technique || technique->passes.empty())
        return false;
    for (const EffectPass& pass : technique->passes) {
        const auto state = [this, &pass](const char* name, RenderState which) {
            return PassStateOr(pass, name, m_device.GetRenderState(which));
        };
        const std::uint32_t destination = state("DestBlend", RenderState::DestBlend);
        if (state("AlphaBlendEnable", RenderState::AlphaBlendEnable) == state::kFalse ||
            state("SrcBlend", RenderState::SrcBlend) != state::kBlendSrcAlpha ||
            (destination != state::kBlendInvSrcAlpha && destination != state::kBlendOne))
            return false;
        if (state("ZEnable", RenderState::ZEnable) != state::kZBufferOff &&
            state("ZWriteEnable", RenderState::ZWriteEnable) != state::kFalse)
            return false;
    }
    return true;
}

void CPBatchRenderer::SetEffectValues(const MaterialDraw& material)
{
    Effect& fx = *material.fx;
    if (EffectParameter* time = material.effect->GetTimeHandle())
        fx.SetFloat(time, m_time);
    const auto& handles = material.effect->GetTextureHandles();
    const int count = material.textures ? material.textures->GetTextureCount() : 0;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const int index = static_cast<int>(i);
        const CPTexture* texture = index < count ? material.textures->GetTexture(index) : nullptr;
        fx.SetTexture(handles[i], TextureOf(texture));
    }
}

void CPBatchRenderer::DrawIndexed(const MaterialDraw& material, std::uint32_t vertexCount,
                                  std::uint32_t triangles)
{
    if (!material.fx) {
        m_device.SetTexture(0, material.fixedTexture);
        DrawTriangles(vertexCount, triangles);
        return;
    }
    if (m_setsEffectValues)
        SetEffectValues(material);
    unsigned passes = 0;
    if (Failed(material.fx->Begin(&passes)))
        return;
    DrawEffectPasses(*material.fx, passes, vertexCount, triangles);
    material.fx->End();
}
