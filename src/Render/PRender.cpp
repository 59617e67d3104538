/*
 * Holds the renderer's device-wide state and helpers. This covers the single global renderer
 * reached through GetRender and SetRender, the device's default render, texture and fog states,
 * and the render passes with their cameras. It also covers the sky, the fade and ambient values,
 * the static meshes merged into batches, and the frame's lights. InitDeviceState sets every
 * default state and replaces the screen pass camera each time it runs. PrepareStaticBatches merges
 * the static meshes, and PrepareLaidOut repeats that once at the level's first frame if holders
 * changed in between.
 */
#include "Render/PRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Render/BaseCamera.h"
#include "Render/DeviceListener.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderList.h"
#include "Render/RenderObject.h"
#include "Render/RenderSettings.h"
#include "Render/TerrainMesh.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "platform/Math.h"

using namespace platform;

namespace {

// Null until SetRender is called; the renderer does not register itself.
CPRender* g_render = nullptr;

} // namespace

CPRender* GetRender() { return g_render; }

void SetRender(CPRender* render) { g_render = render; }

CPRender::CPRender(GraphicsDevice* device) : m_device(device), m_viewProjection(IdentityMatrix())
{
    DeviceCaps caps;
    // Without a device, or when the caps cannot be read, m_maxAnisotropy keeps its initial value,
    // and SetTextureFiltering scales from that.
    if (m_device && Succeeded(m_device->GetDeviceCaps(&caps)))
        m_maxAnisotropy = static_cast<std::int32_t>(caps.maxAnisotropy);
}

CPRender::~CPRender()
{
    // The passes hold references to the cameras; let them go first.
    m_passes.clear();
    delete m_screenCamera;
    delete m_defaultCamera;
    ReleaseStaticMeshes();
    m_sky.reset();
    if (m_loadingBackground)
        m_loadingBackground->Release();
    if (m_loadingBar)
        m_loadingBar->Release();
}

// ---- Device defaults ----

void CPRender::InitDeviceState()
{
    if (!m_device)
        return;
    GraphicsDevice& d = *m_device;
    d.SetTransform(TransformState::View,
                   LookAtMatrixLH({0.0f, 0.0f, 14.5f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
    d.SetTransform(TransformState::Projection, PerspectiveMatrixLH(1.0995574f, 1.3333334f, 0.1f, 1000.0f));
    d.SetRenderState(RenderState::SpecularEnable, state::kFalse);
    d.SetRenderState(RenderState::Lighting, state::kTrue);
    d.SetRenderState(RenderState::AlphaBlendEnable, state::kFalse);
    d.SetRenderState(RenderState::ZEnable, state::kZBufferOn);
    d.SetRenderState(RenderState::ZWriteEnable, state::kTrue);
    d.SetRenderState(RenderState::SrcBlend, state::kBlendSrcAlpha);
    d.SetRenderState(RenderState::DestBlend, state::kBlendInvSrcAlpha);
    SetTextureFiltering();
    d.SetTextureStageState(0, StageState::ColorOp, state::kOpModulate);
    d.SetTextureStageState(0, StageState::ColorArg1, state::kArgTexture);
    d.SetTextureStageState(0, StageState::ColorArg2, state::kArgDiffuse);
    d.SetSamplerState(0, SamplerState::AddressU, state::kAddressWrap);
    d.SetSamplerState(0, SamplerState::AddressV, state::kAddressWrap);
    d.SetTextureStageState(0, StageState::AlphaOp, state::kOpDisable);
    d.SetTextureStageState(0, StageState::AlphaArg1, state::kArgTexture);
    d.SetTextureStageState(0, StageState::AlphaArg2, state::kArgDiffuse);
    d.SetRenderState(RenderState::ZFunc, state::kCompareLessEqual);
    d.SetRenderState(RenderState::DitherEnable, state::kTrue);
    d.SetRenderState(RenderState::Clipping, state::kTrue);
    d.SetRenderState(RenderState::CullMode, state::kCullCounterClockwise);
    d.SetRenderState(RenderState::Ambient, m_ambient);
    d.SetFVF(kMeshVertexFormat);
    d.SetTextureStageState(1, StageState::ColorOp, state::kOpDisable);
    d.SetTextureStageState(1, StageState::AlphaOp, state::kOpDisable);
    d.SetTextureStageState(1, StageState::ColorArg1, state::kArgTexture);
    d.SetTextureStageState(1, StageState::ColorArg2, state::kArgCurrent);
    d.SetTextureStageState(1, StageState::AlphaArg1, state::kArgTexture);
    d.SetTextureStageState(1, StageState::AlphaArg2, state::kArgCurrent);
    d.SetSamplerState(1, SamplerState::AddressU, state::kAddressClamp);
    d.SetSamplerState(1, SamplerState::AddressV, state::kAddressClamp);
    d.SetTextureStageState(2, StageState::ColorOp, state::kOpDisable);
    d.SetTextureStageState(2, StageState::AlphaOp, state::kOpDisable);

    Material material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.specular = {0.3f, 0.3f, 0.3f, 1.0f};
    material.power = 10.0f;
    d.SetMaterial(material);
    // Lighting takes its diffuse, specular and ambient colours from the material set above rather
    // than from the vertices.
    d.SetRenderState(RenderState::DiffuseMaterialSource, state::kMaterialSourceMaterial);
    d.SetRenderState(RenderState::SpecularMaterialSource, state::kMaterialSourceMaterial);
    d.SetRenderState(RenderState::AmbientMaterialSource, state::kMaterialSourceMaterial);
    d.SetRenderState(RenderState::FogEnable, state::kFalse);
    d.SetRenderState(RenderState::FogVertexMode, state::kFogLinear);
    d.SetRenderState(RenderState::RangeFogEnable, state::kFalse);
    d.SetRenderState(RenderState::FogStart, FloatBits(50.0f));
    const float distance = static_cast<float>(GetRenderSettings().viewDistance);
    // Fog ends at nine tenths of the view distance, passed as the float's bits: with a view
    // distance of 1000, fog starts at 50 and ends at 900.
    d.SetRenderState(RenderState::FogEnd, FloatBits(distance - 0.1f * distance));
    d.SetRenderState(RenderState::FogColor, m_fogColor);

    // The 2D screen pass: interface pixels, y growing downwards.
    CPBaseCamera* previous = m_screenCamera;
    // The old screen camera is deleted only after the pass holds the new one, since until then the
    // pass still refers to the old.
    m_screenCamera = new CPBaseCamera();
    const GameSettings& settings = GetGameSettings();
    m_screenCamera->SetMatrix(
        OrthoOffCenterMatrixLH(0.0f, InterfaceWidth(settings), InterfaceHeight(settings), 0.0f, 0.0f, 1.0f));
    SetCamera(kScreenPass, m_screenCamera);
    delete previous;
}

void CPRender::SetTextureFiltering()
{
    if (!m_device)
        return;
    GraphicsDevice& d = *m_device;
    const float setting = GetRenderSettings().anisotropy;
    // A setting of 0 or below turns anisotropy off, and both samplers filter linearly.
    if (setting <= 0.0f) {
        for (std::uint32_t sampler = 0; sampler < 2; ++sampler) {
            d.SetSamplerState(sampler, SamplerState::MagFilter, state::kFilterLinear);
            d.SetSamplerState(sampler, SamplerState::MinFilter, state::kFilterLinear);
            d.SetSamplerState(sampler, SamplerState::MipFilter, state::kFilterLinear);
        }
        return;
    }
    // The setting is a share of the device maximum, rounded up and capped at that maximum. A
    // maximum of 16 with a setting of 0.3 gives ceil(4.8) = 5; a setting above 1 still gives 16.
    // Only sampler 0 filters anisotropically.
    const float wanted = std::ceil(static_cast<float>(m_maxAnisotropy) * setting);
    const auto anisotropy = static_cast<std::uint32_t>(std::min(static_cast<float>(m_maxAnisotropy), wanted));
    d.SetSamplerState(0, SamplerState::MagFilter, state::kFilterAnisotropic);
    d.SetSamplerState(0, SamplerState::MinFilter, state::kFilterAnisotropic);
    d.SetSamplerState(0, SamplerState::MipFilter, state::kFilterLinear);
    d.SetSamplerState(0, SamplerState::MaxAnisotropy, anisotropy);
    d.SetSamplerState(1, SamplerState::MagFilter, state::kFilterLinear);
    d.SetSamplerState(1, SamplerState::MinFilter, state::kFilterLinear);
    d.SetSamplerState(1, SamplerState::MipFilter, state::kFilterLinear);
}

// ---- Sky ----

void CPRender::LoadSkyscape(std::int32_t number)
{
    // The old sky goes first, so if there is no factory, or the factory makes nothing, the scene
    // is left without a sky.
    m_sky.reset();
    if (!m_skyFactory)
        return;
    m_sky.reset(m_skyFactory());
    if (!m_sky)
        return;
    char name[32];
    // Number 3, for example, loads "skyscape3.txt".
    std::snprintf(name, sizeof name, "skyscape%d.txt", number);
    m_sky->Load(name);
}

void CPRender::DropSkyscape()
{
    m_sky.reset();
    m_fogColor = 0;
}

// ---- Passes and cameras ----

void CPRender::SetCamera(std::int32_t pass, CPObjectPtr camera) { m_passes[pass].SetCamera(pass, camera); }

CPRenderPass& CPRender::SetPassMatrix(const Matrix4& matrix, std::int32_t pass)
{
    CPRenderPass& record = m_passes[pass];
    record.SetMatrix(matrix);
    return record;
}

CPPerspectiveCamera* CPRender::SetDefaultCamera()
{
    // As with the screen camera, the previous default camera is deleted only after the pass holds
    // the new one.
    CPPerspectiveCamera* previous = m_defaultCamera;
    m_defaultCamera = new CPPerspectiveCamera();
    m_defaultCamera->FieldOfView() = 1.2217305f;
    m_defaultCamera->NearPlane() = 1.0f;
    m_defaultCamera->FarPlane() = 1000.0f;
    m_defaultCamera->Eye() = {0.0f, 0.0f, 0.0f};
    m_defaultCamera->Target() = {1.0f, 0.0f, 0.0f};
    m_defaultCamera->Up() = {0.0f, 0.0f, 1.0f};
    // Both change flags are set before Update, so the view and projection are rebuilt from the
    // values just assigned.
    m_defaultCamera->SetViewChanged();
    m_defaultCamera->SetProjectionChanged();
    m_defaultCamera->Update();
    SetCamera(kDefaultPass, m_defaultCamera);
    delete previous;
    return m_defaultCamera;
}

// ---- Fade and ambient ----

void CPRender::SetFade(float level)
{
    // A level that is no number (a script's 0 / 0) would leave the fade's
    // darkness undefined; the screen keeps the fade it had.
    if (std::isnan(level)) {
        LogLine("SetFade: the fade level is not a number; the fade is left as it was");
        return;
    }
    // The level is clamped to 0..1 and scaled by the fade maximum, never below 0. A maximum of 200
    // with a level of 0.5 gives 100; a negative maximum always gives 0.
    level = std::clamp(level, 0.0f, 1.0f);
    const float maximum = static_cast<float>(m_fadeMaximum);
    m_fade = std::clamp(maximum * level, 0.0f, std::max(maximum, 0.0f));
}

HResult CPRender::SetAmbient(std::uint32_t argb, float red, float green, float blue)
{
    // The values are stored even without a device, so InitDeviceState can apply m_ambient later;
    // E_FAIL only means the device was not told. The alpha is always 1.
    m_ambient = argb;
    m_ambientRed = red;
    m_ambientGreen = green;
    m_ambientBlue = blue;
    m_ambientAlpha = 1.0f;
    if (!m_device)
        return E_FAIL;
    return m_device->SetRenderState(RenderState::Ambient, argb);
}

// ---- Screen projection ----

Vector3 CPRender::WorldToScreen(const Vector3& point) const
{
    const Vector4 clip = TransformHomogeneous(point, m_viewProjection);
    // Clip x/w from -1 to 1 maps to 0..width, and y/w from 1 to -1 maps to 0..height. On an 800 by
    // 600 screen, a point projecting to (0, 0) lands at (400, 300).
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    // A w of 0 gives no screen position, so the point goes to the off-screen marker.
    if (clip.w == 0.0f)
        return {kOffScreen, kOffScreen, 0.0f};
    // A point behind the eye (w < 0) comes out mirrored, as callers expect.
    return {(clip.x / clip.w + 1.0f) * width * 0.5f, height * 0.5f - (clip.y / clip.w) * height * 0.5f, 0.0f};
}

// ---- Static meshes ----

CPStaticMesh* CPRender::RegisterStaticMesh(const std::string& name, const CPMeshVertex* vertices,
                                           const std::uint16_t* indices, std::int32_t vertexCount,
                                           std::int32_t indexCount)
{
    return m_staticMeshes.RegisterStaticMesh(m_device, name, vertices, indices, vertexCount, indexCount);
}

void CPRender::PrepareStaticBatches()
{
    if (!m_device)
        return;
    m_staticBatches.Prepare(*m_device, m_staticMeshes.GetStaticMeshHolders());
    // The holder change count is remembered, so PrepareLaidOut rebuilds only if that count differs
    // by then.
    m_preparedHolders = m_staticMeshes.GetHolderChanges();
    // The flag is set only after the device check, and PrepareLaidOut relies on this when it uses
    // the device without checking.
    m_prepareAtFirstFrame = true;
}

// What the scripts laid out as the level started (its pick-ups, its
// scenery) is merged too, once, as the level's first frame begins; what
// comes later draws part by part.
void CPRender::PrepareLaidOut()
{
    if (!m_prepareAtFirstFrame)
        return;
    // The flag is cleared before the comparison, so the check runs once per preparation whether or
    // not it rebuilds.
    m_prepareAtFirstFrame = false;
    if (m_staticMeshes.GetHolderChanges() != m_preparedHolders)
        m_staticBatches.Prepare(*m_device, m_staticMeshes.GetStaticMeshHolders());
}

void CPRender::ReleaseStaticMeshes()
{
    // Clearing the flag keeps PrepareLaidOut from rebuilding batches for meshes that are about to
    // be released.
    m_prepareAtFirstFrame = false;
    m_staticBatches.Clear();
    m_staticMeshes.ReleaseStaticMeshes();
}

CPPerspectiveCamera* CPRender::GetSceneCamera()
{
    // The first pass, in m_passes' order, that has a perspective camera wins. Its camera is
    // updated before it is returned, so callers get current matrices.
    for (auto& entry : m_passes) {
        if (auto* camera = entry.second.GetCamera().As<CPPerspectiveCamera>()) {
            camera->Update();
            return camera;
        }
    }
    return nullptr;
}

void CPRender::PrepareMaterial(CPObject* material)
{
    // If the render list is missing or of another type, nothing is prepared.
    if (auto* list = m_renderList.As<CPRenderList>())
        list->PrepareBatch(CPObjectPtr(material));
}

void CPRender::CollectStaticMeshes()
{
    auto* list = m_renderList.As<CPRenderList>();
    CPPerspectiveCamera* camera = GetSceneCamera();
    // Nothing is collected without both a render list and a perspective scene camera.
    if (!list || !camera)
        return;
    list->AddStaticMeshes(*camera, m_staticMeshes.GetStaticMeshHolders());
}

// ---- Lights ----

void CPRender::ApplyLights() { m_lights.Apply(m_device, m_gameValues.GetLightCoefficient()); }
