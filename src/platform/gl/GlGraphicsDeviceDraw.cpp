/*
 * Turns the device's recorded render, transform, lighting, stage and sampler states into GL state
 * and shader uniforms, then issues the draws. Every draw entry point validates its arguments and
 * then goes through PrepareDraw. PrepareDraw binds the frame buffer and selects the shader program
 * for the current fragment key before any uniform is written, because glUniform calls go to the
 * program in use. Buffers and textures carry a GlObject whose version lets BindTexture and
 * UploadBuffer re-upload only changed content. The transform and light dirty flags are cleared
 * when their uniforms are written and set again by UseProgram whenever a different program becomes
 * current.
 */
#include <array>
#include <cmath>

#include <epoxy/gl.h>

#include "platform/MatrixMath.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/CostTimer.h"
#include "platform/gl/GlTextureUpload.h"

// Turning the fixed-pipeline states into GL state and uniforms, and the
// draws themselves.
namespace platform {

namespace {

// Converts an enum to its integer index, used here to bound the loop over sampler states.
template <typename E> std::size_t Slot(E value) { return static_cast<std::size_t>(value); }

GLenum CompareFunction(std::uint32_t value)
{
    // Indexed by the compare state: 1 maps to GL_NEVER, 4 to GL_LEQUAL, and both 0 and 8 to
    // GL_ALWAYS.
    static const GLenum table[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Any value of 9 or more falls back to GL_ALWAYS instead of reading past the table.
    return value < 9 ? table[value] : GL_ALWAYS;
}

GLenum BlendFactor(std::uint32_t value)
{
    // Values with no case, such as 0 and 2, yield GL_ONE, so an unset or unknown factor leaves
    // that operand unscaled.
    switch (value) {
    case 1:
        return GL_ZERO;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    case 11:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum PrimitiveMode(PrimitiveType type)
{
    // Any type not listed, the triangle list among them, draws as GL_TRIANGLES.
    switch (type) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

void SetColour(int slot, const ColorValue& c) { glUniform4f(slot, c.r, c.g, c.b, c.a); }

void SetArgbColour(int slot, std::uint32_t argb)
{
    // Unpacks an ARGB word into normalised RGBA: 0x80FF0000 gives red 1, green 0, blue 0 and alpha
    // 128/255, about 0.502.
    glUniform4f(slot, ((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
                ((argb >> 24) & 255) / 255.0f);
}

void Enable(GLenum what, bool on) { on ? glEnable(what) : glDisable(what); }

// Where the camera stands: the inverse view's translation.
Vector3 CameraPosition(const Matrix4& view)
{
    // The row-vector view matrix keeps its translation in the fourth row and the rotation in the
    // upper three rows.
    const float(*m)[4] = view.m;
    // Each component is minus the dot product of the translation with one rotation row, that is
    // minus the translation times the rotation's transpose; with an identity rotation and
    // translation (0, 0, 5) the result is (0, 0, -5).
    const float tx = m[3][0], ty = m[3][1], tz = m[3][2];
    // Rows 0..2 are a rotation (with scale) for a camera matrix.
    return {-(tx * m[0][0] + ty * m[0][1] + tz * m[0][2]), -(tx * m[1][0] + ty * m[1][1] + tz * m[1][2]),
            -(tx * m[2][0] + ty * m[2][1] + tz * m[2][2])};
}

} // namespace

void GlGraphicsDevice::ApplyRenderStates()
{
    // A state set by the active effect pass overrides the device's recorded one; FragmentKey reads
    // states the same way, so the program choice and the GL state agree.
    auto rs = [this](RenderState s) { return m_effectPass.StateOr(s, m_states.GetRenderState(s)); };
    const bool depth = rs(RenderState::ZEnable) != state::kZBufferOff;
    Enable(GL_DEPTH_TEST, depth);
    glDepthFunc(CompareFunction(rs(RenderState::ZFunc)));
    // Depth writes are masked off whenever the depth test is off, whatever ZWriteEnable holds.
    glDepthMask(depth && rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    Enable(GL_BLEND, rs(RenderState::AlphaBlendEnable) != 0);
    glBlendFunc(BlendFactor(rs(RenderState::SrcBlend)), BlendFactor(rs(RenderState::DestBlend)));
    const std::uint32_t cull = rs(RenderState::CullMode);
    Enable(GL_CULL_FACE, cull == state::kCullClockwise || cull == state::kCullCounterClockwise);
    // The culled winding is the one named; the other faces the viewer.
    glFrontFace(cull == state::kCullClockwise ? GL_CCW : GL_CW);
    // Only back faces are culled; which winding counts as back is chosen through glFrontFace
    // above.
    glCullFace(GL_BACK);
    const std::uint32_t fill = rs(RenderState::FillMode);
    // Fill mode 1 draws vertices as points, 2 draws outlines, and any other value fills.
    glPolygonMode(GL_FRONT_AND_BACK, fill == 1 ? GL_POINT : fill == 2 ? GL_LINE : GL_FILL);
    // Only the low byte of the reference is kept, scaled to 0..1 like the fragment alpha it is
    // compared with: 128 becomes about 0.502.
    glUniform1f(m_slots.alphaRef, (rs(RenderState::AlphaRef) & 255) / 255.0f);
    // The fog start, end and density states hold float bit patterns in 32-bit words, so they are
    // reinterpreted, not converted.
    glUniform3f(m_slots.fogParams, BitsToFloat(rs(RenderState::FogStart)),
                BitsToFloat(rs(RenderState::FogEnd)), BitsToFloat(rs(RenderState::FogDensity)));
    SetArgbColour(m_slots.fogColor, rs(RenderState::FogColor));
    glUniform1i(m_slots.specularEnable, rs(RenderState::SpecularEnable) != 0);
    glUniform1i(m_slots.lighting, rs(RenderState::Lighting) != 0);
}

void GlGraphicsDevice::ApplyTransforms(bool pretransformed)
{
    // These two are written on every draw because they come from the vertex format and the render
    // target, which the transform dirty flag does not track.
    glUniform1i(m_slots.pretransformed, pretransformed);
    glUniform2f(m_slots.viewport, static_cast<float>(m_targetWidth), static_cast<float>(m_targetHeight));
    // The matrices are rewritten only after a transform changed or UseProgram switched programs
    // and set the flag.
    if (!m_transformsDirty)
        return;
    m_transformsDirty = false;
    Matrix4 world, view, projection;
    m_states.GetTransform(TransformState::World, &world);
    m_states.GetTransform(TransformState::View, &view);
    m_states.GetTransform(TransformState::Projection, &projection);
    // Row-vector matrices read column-major are their own transposes: what
    // the shader multiplies as M * v.
    const Matrix4 worldView = world * view;
    // World, then view, then projection in row-vector order takes a model-space point to clip
    // space; DrawPlaced builds its per-placement products in the same order.
    const Matrix4 all = worldView * projection;
    glUniformMatrix4fv(m_slots.worldViewProjection, 1, GL_FALSE, &all.m[0][0]);
    glUniformMatrix4fv(m_slots.world, 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(m_slots.worldView, 1, GL_FALSE, &worldView.m[0][0]);
    const Vector3 camera = CameraPosition(view);
    glUniform3f(m_slots.cameraPosition, camera.x, camera.y, camera.z);
}

void GlGraphicsDevice::ApplyLighting(std::uint32_t format)
{
    // Maps each material-source state to the shader's code: 0 for the material colour, 1 for the
    // vertex diffuse, 2 for the vertex specular.
    auto source = [this, format](RenderState s) {
        const int value = static_cast<int>(m_states.GetRenderState(s));
        // A colour the vertex lacks falls back to the material.
        if ((value == 1 && !(format & fvf::kDiffuse)) || (value == 2 && !(format & fvf::kSpecular)))
            return 0;
        // Values above 2 also fall back to the material.
        return value <= 2 ? value : 0;
    };
    // Sources go out on every draw because they depend on the vertex format, which the lights
    // dirty flag does not cover.
    glUniform4i(m_slots.materialSources, source(RenderState::DiffuseMaterialSource),
                source(RenderState::SpecularMaterialSource), source(RenderState::AmbientMaterialSource),
                source(RenderState::EmissiveMaterialSource));
    if (!m_lightsDirty)
        return;
    m_lightsDirty = false;
    SetArgbColour(m_slots.globalAmbient, m_states.GetRenderState(RenderState::Ambient));
    Material material;
    m_states.GetMaterial(&material);
    SetColour(m_slots.materialDiffuse, material.diffuse);
    SetColour(m_slots.materialAmbient, material.ambient);
    SetColour(m_slots.materialSpecular, material.specular);
    SetColour(m_slots.materialEmissive, material.emissive);
    glUniform1f(m_slots.materialPower, material.power);
    int count = 0;
    // All light indices are scanned until kGlProgramLights enabled lights are packed; disabled
    // lights and lights GetLight fails on leave no gap, so shader slots 0..count-1 are all filled.
    for (std::uint32_t i = 0; i < kMaxLights && count < kGlProgramLights; ++i) {
        Light light;
        if (!m_states.IsLightEnabled(i) || Failed(m_states.GetLight(i, &light)))
            continue;
        // Each uniform array element is addressed as the array's base location plus the packed
        // index.
        glUniform1i(m_slots.lightType + count, static_cast<int>(light.type));
        SetColour(m_slots.lightDiffuse + count, light.diffuse);
        SetColour(m_slots.lightSpecular + count, light.specular);
        SetColour(m_slots.lightAmbient + count, light.ambient);
        glUniform3f(m_slots.lightPosition + count, light.position.x, light.position.y, light.position.z);
        glUniform3f(m_slots.lightDirection + count, light.direction.x, light.direction.y, light.direction.z);
        // A range of zero or below becomes 1e30, so the shader's distance > range test never drops
        // the light.
        glUniform1f(m_slots.lightRange + count, light.range > 0.0f ? light.range : 1e30f);
        glUniform3f(m_slots.lightAttenuation + count, light.attenuation0, light.attenuation1,
                    light.attenuation2);
        // Theta and phi are full cone angles; the shader compares the cosine of a point's angle to
        // the spot axis with these half-angle cosines: fully lit inside theta, unlit beyond phi.
        glUniform3f(m_slots.lightSpot + count, light.falloff, std::cos(light.theta * 0.5f),
                    std::cos(light.phi * 0.5f));
        ++count;
    }
    // Written last, so the shader loop reads only the slots filled above.
    glUniform1i(m_slots.lightCount, count);
}

void GlGraphicsDevice::ApplyStages()
{
    if (m_effectPass.IsActive()) {
        ApplyEffectStages();
        return;
    }
    glUniform1i(m_slots.effectShade, 0);
    int texCoord[kGlProgramStages] = {};
    for (std::uint32_t stage = 0; stage < kGlProgramStages; ++stage) {
        // Only the low 16 bits select a coordinate set; the vertex shader takes set 1 when the
        // value is 1 and set 0 for any other value.
        texCoord[stage] =
            static_cast<int>(m_states.GetTextureStageState(stage, StageState::TexCoordIndex) & 0xFFFF);
        // Rebinding each stage's texture on every draw also re-applies its sampler states and
        // uploads any changed content.
        BindTexture(stage, m_textures[stage]);
    }
    glUniform2i(m_slots.stageTexCoord, texCoord[0], texCoord[1]);
}

// An effect's shaders stand in for the stages: its texture on the lit
// vertex colour, colour and alpha alike, or the colour alone without one.
void GlGraphicsDevice::ApplyEffectStages()
{
    BindTexture(0, m_effectPass.GetTexture());
    BindTexture(1, nullptr);
    glUniform2i(m_slots.stageTexCoord, 0, 0);
    // An unset AlphaBlendEnable counts as off and an unset ZWriteEnable as on, so an effect that
    // sets neither is shaded as solid scenery.
    const bool overlay = m_effectPass.StateOr(RenderState::AlphaBlendEnable, 0) != 0;
    const bool background = m_effectPass.StateOr(RenderState::ZWriteEnable, 1) == 0;
    // The shader's EffectShade reads 2 as a blended overlay, 3 as a background without depth
    // writes and 1 as lit scenery; blending wins when both apply.
    glUniform1i(m_slots.effectShade, overlay ? 2 : background ? 3 : 1);
}

GlFragmentKey GlGraphicsDevice::FragmentKey() const
{
    auto rs = [this](RenderState s) { return m_effectPass.StateOr(s, m_states.GetRenderState(s)); };
    GlFragmentKey key;
    // The fragment shader treats 8 as no alpha test, so a disabled test yields 8 whatever
    // AlphaFunc holds.
    key.alphaFunc = rs(RenderState::AlphaTestEnable) != 0 ? static_cast<int>(rs(RenderState::AlphaFunc)) : 8;
    std::uint32_t fogMode = 0;
    if (rs(RenderState::FogEnable)) {
        // The table fog mode takes priority; the vertex fog mode is used only when the table mode
        // is kFogNone.
        fogMode = rs(RenderState::FogTableMode);
        if (fogMode == state::kFogNone)
            fogMode = rs(RenderState::FogVertexMode);
    }
    // Modes above 3 are outside the shader's range and become 0, no fog.
    key.fogMode = static_cast<int>(fogMode <= 3 ? fogMode : 0);
    if (!m_effectPass.IsActive()) {
        for (std::uint32_t stage = 0; stage < kGlProgramStages; ++stage)
            StageKey(stage, &key);
        return key;
    }
    // An effect's texture on the lit vertex colour, or the colour alone.
    const bool textured = m_effectPass.GetTexture() != nullptr;
    // Stage 0 modulates the texture by the diffuse colour when a texture is bound, or selects
    // argument 2, the diffuse, without one; stage 1 is disabled for colour and alpha alike.
    const int op = textured ? static_cast<int>(state::kOpModulate) : static_cast<int>(state::kOpSelectArg2);
    const int first[3] = {op, state::kArgTexture, state::kArgDiffuse};
    const int off[3] = {state::kOpDisable, state::kArgTexture, state::kArgCurrent};
    for (int i = 0; i < 3; ++i) {
        key.stageColor[0][i] = key.stageAlpha[0][i] = first[i];
        key.stageColor[1][i] = key.stageAlpha[1][i] = off[i];
    }
    key.stageTextured[0] = textured ? 1 : 0;
    return key;
}

void GlGraphicsDevice::StageKey(std::uint32_t stage, GlFragmentKey* key) const
{
    auto ss = [this, stage](StageState s) {
        return static_cast<int>(m_states.GetTextureStageState(stage, s));
    };
    const int colour[3] = {ss(StageState::ColorOp), ss(StageState::ColorArg1), ss(StageState::ColorArg2)};
    const int alpha[3] = {ss(StageState::AlphaOp), ss(StageState::AlphaArg1), ss(StageState::AlphaArg2)};
    for (int i = 0; i < 3; ++i) {
        key->stageColor[stage][i] = colour[i];
        key->stageAlpha[stage][i] = alpha[i];
    }
    // The textured flag follows the bound texture, so binding or unbinding one changes the key and
    // with it the program.
    key->stageTextured[stage] = m_textures[stage] ? 1 : 0;
}

bool GlGraphicsDevice::UseProgram(const GlFragmentKey& key, std::string* error)
{
    // When the key matches the current program, the cached GL name is reused without a lookup.
    if (m_program && key == m_programKey) {
        glUseProgram(m_program);
        return true;
    }
    // On a failed lookup the error text is filled and the current program, key and slots stay as
    // they were.
    const GlProgramCache::Program* program = m_programs.Find(key, error);
    if (!program)
        return false;
    m_program = program->name;
    m_programKey = key;
    // Uniform locations differ between programs, so the slot table is replaced with the new
    // program's.
    m_slots = program->slots;
    glUseProgram(m_program);
    // The new program's uniforms hold what it was last given, if anything.
    m_lightsDirty = m_transformsDirty = true;
    return true;
}

void GlGraphicsDevice::BindTexture(std::uint32_t stage, Texture* bound)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    if (!bound) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    // Only this device's textures are ever bound or named by a pass.
    auto* texture = static_cast<GlTexture*>(bound);
    // The GL texture name is created on first bind and kept in the texture's own GlObject.
    GlObject& copy = texture->Gl();
    if (!copy.name)
        glGenTextures(1, &copy.name);
    glBindTexture(GL_TEXTURE_2D, copy.name);
    // Content is re-uploaded only when the texture's content version differs from the last one
    // uploaded; an unchanged texture costs only the bind.
    if (copy.version != texture->GetContentVersion()) {
        UploadTexture(*texture, m_hasS3tc, m_scratch);
        copy.version = texture->GetContentVersion();
    }
    if (copy.lod != texture->GetLOD()) {
        // The base level makes GL skip the mip levels above the texture's LOD.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(texture->GetLOD()));
        copy.lod = texture->GetLOD();
    }
    SamplerSettings settings;
    // Every sampler state of the stage is copied and applied on each bind, together with whether
    // the texture has more than one level.
    for (std::size_t i = 0; i < Slot(SamplerState::Count); ++i)
        settings.values[i] = m_states.GetSamplerState(stage, static_cast<SamplerState>(i));
    ApplySampler(settings, texture->GetLevelCount() > 1, m_maxAnisotropy);
}

void GlGraphicsDevice::BindLayout(std::uint32_t format, std::uint32_t stride, std::uintptr_t base)
{
    auto pointer = [&](GLuint slot, GLint size, GLenum type, GLboolean normalised, std::uintptr_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, type, normalised, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(base + offset));
    };
    auto absent = [](GLuint slot) { glDisableVertexAttribArray(slot); };
    std::uintptr_t offset = 0;
    // A format without fvf::kPosition carries a pretransformed position with a fourth component,
    // 16 bytes instead of 12; ApplyTransforms receives the same test through PrepareDraw.
    const bool rhw = !(format & fvf::kPosition);
    pointer(kAttribPosition, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, 0);
    offset += rhw ? 16 : 12;
    if (format & fvf::kNormal) {
        pointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, offset);
        offset += 12;
    } else {
        absent(kAttribNormal);
    }
    // Colours are stored as 32-bit ARGB words: B, G, R, A in memory.
    if (format & fvf::kDiffuse) {
        // Passing GL_BGRA as the size reads four normalised bytes and swaps red and blue, so a
        // word 0xAARRGGBB reaches the shader as RGBA.
        pointer(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
        offset += 4;
    } else {
        absent(kAttribDiffuse);
    }
    if (format & fvf::kSpecular) {
        pointer(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
        offset += 4;
    } else {
        absent(kAttribSpecular);
    }
    // Attributes follow the vertex in format order: position, normal, diffuse, specular, then
    // 8-byte coordinate sets. For position, normal, diffuse and one set the offsets are 0, 12, 24
    // and 28. Only the first two sets are bound.
    const std::uint32_t sets = (format & fvf::kTexCountMask) >> fvf::kTexCountShift;
    for (std::uint32_t set = 0; set < 2; ++set) {
        if (set < sets)
            pointer(kAttribTex0 + set, 2, GL_FLOAT, GL_FALSE, offset + 8 * set);
        else
            absent(kAttribTex0 + set);
    }
    // These flags let the vertex shader substitute white diffuse, zero specular or unlit colour
    // for the attributes disabled above.
    glUniform1i(m_slots.hasNormal, (format & fvf::kNormal) != 0);
    glUniform1i(m_slots.hasDiffuse, (format & fvf::kDiffuse) != 0);
    glUniform1i(m_slots.hasSpecular, (format & fvf::kSpecular) != 0);
}

template <class Buffer> void GlGraphicsDevice::UploadBuffer(Buffer* buffer, unsigned target)
{
    // The GL name is created on first use and rebound on every call, so the target holds this
    // buffer for the draw even when nothing is uploaded.
    GlObject& copy = buffer->Gl();
    if (!copy.name)
        glGenBuffers(1, &copy.name);
    glBindBuffer(target, copy.name);
    // A changed lock count means the contents may differ from the last upload; each upload
    // replaces the whole store through glBufferData.
    if (copy.version != buffer->GetLockCount()) {
        const bool dynamic = (buffer->GetUsage() & usage::kDynamic) != 0;
        // After a lock that discarded the buffer, only the bytes written
        // since are read: a frame's batch fills the start of a ring slot.
        const BufferMemory::Written written = buffer->TakeWritten();
        // A discard lock that wrote 3000 bytes of a 65536-byte buffer uploads 3000 bytes; any
        // other lock sends the full length.
        const std::uint32_t bytes = written.discarded ? written.end : buffer->GetLength();
        glBufferData(target, bytes, buffer->GetBytes(), dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        copy.version = buffer->GetLockCount();
    }
}

bool GlGraphicsDevice::PrepareDraw(std::uint32_t format)
{
    // The fragment key is built from the current states before the program is chosen; if no
    // program is found, the draw stops here after only the frame buffer binding.
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    std::string error;
    if (!UseProgram(FragmentKey(), &error))
        return false;
    // The vertex array must be bound before BindLayout, since it records the attribute pointers
    // and the element buffer binding.
    glBindVertexArray(m_vertexArray);
    ApplyRenderStates();
    ApplyTransforms(!(format & fvf::kPosition));
    ApplyLighting(format);
    ApplyStages();
    return true;
}

HResult GlGraphicsDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                        std::uint32_t primitiveCount)
{
    const HResult result = CheckDraw(type, startVertex, primitiveCount);
    // The timer's scope covers the rest of the call, early returns included; with profiling off it
    // is given no target.
    CostTimer timer(m_profiling ? &m_cost.drawSeconds : nullptr);
    // A failed check is returned as it is; a device that is not operational skips the draw but
    // returns the check's result.
    if (Failed(result) || !IsOperational())
        return result;
    // The draw is counted before the program is prepared, so a draw skipped for a missing program
    // still counts.
    ++m_drawCount;
    const std::uint32_t format = m_states.GetFVF();
    if (!PrepareDraw(format))
        return result;
    // BindLayout's attribute pointers capture the buffer bound to GL_ARRAY_BUFFER here.
    UploadBuffer(m_stream, GL_ARRAY_BUFFER);
    BindLayout(format, m_streamStride, m_streamOffset);
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex),
                 static_cast<GLsizei>(VerticesForPrimitives(type, primitiveCount)));
    return result;
}

bool GlGraphicsDevice::PrepareIndexedDraw()
{
    const std::uint32_t format = m_states.GetFVF();
    if (!PrepareDraw(format))
        return false;
    UploadBuffer(m_stream, GL_ARRAY_BUFFER);
    BindLayout(format, m_streamStride, m_streamOffset);
    // The element buffer binding is stored in the vertex array that PrepareDraw bound.
    UploadBuffer(m_indices, GL_ELEMENT_ARRAY_BUFFER);
    return true;
}

HResult GlGraphicsDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex,
                                               std::uint32_t minIndex, std::uint32_t vertexCount,
                                               std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    const HResult result =
        CheckIndexedDraw(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    CostTimer timer(m_profiling ? &m_cost.drawSeconds : nullptr);
    if (Failed(result) || !IsOperational())
        return result;
    ++m_drawCount;
    if (!PrepareIndexedDraw())
        return result;
    const std::uint32_t indexSize = m_indices->GetIndexSize();
    // The index offset is in bytes: startIndex 30 with 2-byte indices starts 60 bytes in, and
    // baseVertex is added to every fetched index; minIndex and vertexCount are only checked, not
    // passed to GL.
    glDrawElementsBaseVertex(
        PrimitiveMode(type), static_cast<GLsizei>(VerticesForPrimitives(type, primitiveCount)),
        indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * indexSize), baseVertex);
    return result;
}

HResult GlGraphicsDevice::DrawIndexedInstances(PrimitiveType type, std::uint32_t minIndex,
                                               std::uint32_t vertexCount, std::uint32_t startIndex,
                                               std::uint32_t primitiveCount, const Matrix4* worlds,
                                               std::uint32_t count)
{
    return DrawPlaced(type, minIndex, vertexCount, startIndex, primitiveCount, worlds, nullptr, count);
}

HResult GlGraphicsDevice::DrawIndexedParts(PrimitiveType type, std::uint32_t minIndex,
                                           std::uint32_t vertexCount, std::uint32_t startIndex,
                                           std::uint32_t primitiveCount, const Matrix4* worlds,
                                           const std::uint32_t* partEnds, std::uint32_t count)
{
    // Parts need their end table; without it the call is rejected before any check or state
    // change.
    if (!partEnds)
        return E_INVALIDARG;
    return DrawPlaced(type, minIndex, vertexCount, startIndex, primitiveCount, worlds, partEnds, count);
}

HResult GlGraphicsDevice::DrawPlaced(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                     std::uint32_t startIndex, std::uint32_t primitiveCount,
                                     const Matrix4* worlds, const std::uint32_t* partEnds,
                                     std::uint32_t count)
{
    static_assert(kMaxInstances == kGlProgramInstances, "the program holds every placement of a call");
    // Between 1 and kMaxInstances placements are accepted, which keeps the fixed-size arrays below
    // in bounds.
    if (count == 0 || count > kMaxInstances || !worlds)
        return E_INVALIDARG;
    // Indices are validated with base vertex 0, the same base the draws below use.
    const HResult result = CheckIndexedDraw(type, 0, minIndex, vertexCount, startIndex, primitiveCount);
    if (Failed(result))
        return result;
    // The world transform ends where the draws one by one would leave it.
    SetTransform(TransformState::World, worlds[count - 1]);
    CostTimer timer(m_profiling ? &m_cost.drawSeconds : nullptr);
    // The world transform is recorded before this check, so it changes even when nothing is drawn.
    if (!IsOperational())
        return result;
    ++m_drawCount;
    if (!PrepareIndexedDraw())
        return result;
    // Each placement's products made as ApplyTransforms makes the one
    // draw's, so the instances and parts land on the very pixels.
    Matrix4 view, projection;
    m_states.GetTransform(TransformState::View, &view);
    m_states.GetTransform(TransformState::Projection, &projection);
    // Sized to the program's capacity; only the first count entries are filled and uploaded.
    std::array<Matrix4, kGlProgramInstances> all, worldViews;
    for (std::uint32_t i = 0; i < count; ++i) {
        worldViews[i] = worlds[i] * view;
        all[i] = worldViews[i] * projection;
    }
    const auto placements = static_cast<GLsizei>(count);
    glUniformMatrix4fv(m_slots.instanceWorldViewProjection, placements, GL_FALSE, &all[0].m[0][0]);
    // The caller's world matrices are uploaded directly, count elements starting at element 0.
    glUniformMatrix4fv(m_slots.instanceWorld, placements, GL_FALSE, &worlds[0].m[0][0]);
    glUniformMatrix4fv(m_slots.instanceWorldView, placements, GL_FALSE, &worldViews[0].m[0][0]);
    const std::uint32_t indexSize = m_indices->GetIndexSize();
    const GLenum indexType = indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const auto* firstIndex =
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * indexSize);
    const auto elements = static_cast<GLsizei>(VerticesForPrimitives(type, primitiveCount));
    if (!partEnds) {
        // With uInstances set the shader picks matrices by gl_InstanceID; resetting it to 0
        // afterwards makes later plain draws use the single world matrices again.
        glUniform1i(m_slots.instances, placements);
        glDrawElementsInstancedBaseVertex(PrimitiveMode(type), elements, indexType, firstIndex, placements,
                                          0);
        glUniform1i(m_slots.instances, 0);
        return result;
    }
    // Parts draw once: the vertex shader counts how many of the first count-1 ends gl_VertexID has
    // reached. With ends 100, 250 and 400, vertex 120 uses placement 1 and vertex 260 placement 2;
    // the last end is never compared.
    std::array<GLint, kGlProgramInstances> ends{};
    for (std::uint32_t i = 0; i < count; ++i)
        ends[i] = static_cast<GLint>(partEnds[i]);
    glUniform1iv(m_slots.partEnds, placements, ends.data());
    glUniform1i(m_slots.parts, placements);
    glDrawElementsBaseVertex(PrimitiveMode(type), elements, indexType, firstIndex, 0);
    // Reset so that later draws are not split into parts.
    glUniform1i(m_slots.parts, 0);
    return result;
}

HResult GlGraphicsDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount,
                                          const void* vertices, std::uint32_t stride)
{
    const HResult result = CheckUserDraw(type, primitiveCount, vertices, stride);
    CostTimer timer(m_profiling ? &m_cost.drawSeconds : nullptr);
    if (Failed(result) || !IsOperational())
        return result;
    ++m_drawCount;
    // The stream binding is undefined after a user-memory draw.
    m_stream = nullptr;
    m_streamOffset = m_streamStride = 0;
    const std::uint32_t format = m_states.GetFVF();
    // The upload is count times stride bytes: 30 vertices of stride 32 send 960.
    const std::uint32_t count = VerticesForPrimitives(type, primitiveCount);
    if (!PrepareDraw(format))
        return result;
    // User-memory vertices go into the device's own stream buffer, which UploadBuffer's version
    // tracking does not cover.
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    // A fresh store each time, so the driver never waits on the last draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * stride, vertices, GL_STREAM_DRAW);
    // Offsets start at 0 because the uploaded vertices begin at the buffer's start.
    BindLayout(format, stride, 0);
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
    return result;
}

} // namespace platform
