#include "Render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Render/CurrentCamera.h"
#include "Render/EffectManager.h"
#include "Render/InstanceDesc.h"
#include "Render/ParticleQuads.h"
#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderImports.h"
#include "Render/Renderable.h"
#include "Render/RenderList.h"
#include "core/GameObject.h"
#include "platform/MatrixMath.h"
#include "platform/VectorMath.h"
#include "platform/Random.h"

namespace {

float RandomSigned() { return static_cast<float>(platform::Rand()) / 32767.0f * 2.0f - 1.0f; }

// The direction of particle `index` of `count`, spread evenly over the unit
// sphere along a spiral from the top to the bottom.
Vector3 BurstDirection(int index, int count)
{
    constexpr float kGoldenAngle = 2.39996323f;
    const float z = 1.0f - 2.0f * (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float turn = kGoldenAngle * static_cast<float>(index);
    return Vector3{ring * std::cos(turn), ring * std::sin(turn), z};
}

} // namespace

// The live particles of an effect as camera-facing quads, written in world
// space.
class CPParticleQuads : public CPRenderable {
  public:
    explicit CPParticleQuads(CPParticleEffect& effect) : m_effect(effect) {}

    std::uint32_t GetObjectSize() const override { return sizeof(CPParticleQuads); }
    std::string GetTypeName() const override { return "CPParticleQuads"; }

    bool IsDisabled() const override { return false; }
    void SetDisabled(bool) override {}
    int GetVertexCount() override { return GetCurrentCamera() ? 4 * m_effect.m_live : 0; }
    int GetIndexCount() override { return GetCurrentCamera() ? 6 * m_effect.m_live : 0; }
    void WriteVertices(CPMeshVertex* vertices, std::uint16_t* indices, std::uint16_t base, int) override;
    // The quads only show where the particles are; the particles move on
    // in the effect's own step.
    void SkipVertices(CPMeshVertex*, std::uint16_t*, std::uint16_t) override {}
    // Every live particle writes its six indices.
    bool WritesAllIndices() const override { return true; }
    void WriteIndices(std::uint16_t*, int, std::uint16_t&, std::uint16_t&) override {}
    void GetMaterial(CPObjectPtr& material) const override { material = m_effect.m_material; }
    CPObject* PeekMaterial() const override { return m_effect.m_material.Get(); }

  private:
    CPParticleEffect& m_effect;
};

void CPParticleQuads::WriteVertices(CPMeshVertex* vertices, std::uint16_t* indices, std::uint16_t base, int)
{
    CPPerspectiveCamera* camera = GetCurrentCamera();
    if (!camera)
        return;
    const Matrix4& view = camera->GetInverseView();
    const CPParticleSettings& settings = m_effect.m_settings;
    CPParticleQuadFrame frame;
    frame.right = {view.m[0][0], view.m[0][1], view.m[0][2]};
    frame.up = {view.m[1][0], view.m[1][1], view.m[1][2]};
    frame.size = settings.size;
    frame.grow = settings.grow;
    frame.life = settings.life;
    WriteParticleQuads(m_effect.m_particles.data(), m_effect.m_live, frame, base, vertices, indices);
}

CPParticleEffect::CPParticleEffect(const CPParticleSettings& settings, CPObjectPtr material)
    : m_settings(settings), m_material(material)
{
    m_object = new CPGameObject("particles");
    m_object->Parts().SetRenderObject(new CPParticleQuads(*this), CPGameObject::kSprite);
}

CPParticleEffect::~CPParticleEffect() { CPGameObject::DeleteTree(m_object); }

void CPParticleEffect::SpawnInstance(CPInstanceDesc& instance)
{
    if (m_spawning)
        return;
    for (int i = 0; i < m_settings.count; ++i) {
        Particle* particle = nullptr;
        if (m_live < kMaxParticles) {
            particle = &m_particles[static_cast<std::size_t>(m_live++)];
        } else {
            particle = &m_particles[static_cast<std::size_t>(m_oldest)];
            m_oldest = (m_oldest + 1) % kMaxParticles;
        }
        particle->position = instance.position;
        particle->velocity = instance.velocity;
        // No scatter draws no random numbers, so effects that are only
        // seen leave the game's random sequence as it was.
        if (m_settings.scatter != 0.0f) {
            const Vector3 scatter{RandomSigned(), RandomSigned(), RandomSigned()};
            particle->velocity = particle->velocity + scatter * m_settings.scatter;
        }
        if (m_settings.burst != 0.0f)
            particle->velocity = particle->velocity + BurstDirection(i, m_settings.count) * m_settings.burst;
        particle->age = 0.0f;
    }
    SpawnChain(instance);
    SpawnFollower(instance);
}

void CPParticleEffect::SpawnChain(CPInstanceDesc& instance)
{
    // A system of several emitters asks for all of them in one chain; each
    // later request is its own prototype's. Taken out of the instance, so a
    // follower given the same instance never spawns it twice.
    const std::unique_ptr<EffectNode> rest = std::move(instance.chain);
    if (CPEffectManager* manager = GetRenderImports().effects; rest && manager)
        manager->SpawnEffect(*rest);
}

void CPParticleEffect::SpawnFollower(CPInstanceDesc& instance)
{
    CPEffectManager* manager = GetRenderImports().effects;
    CPEffectPrototype* follower =
        m_settings.then.empty() || !manager ? nullptr : manager->FindPrototype(m_settings.then);
    if (!follower)
        return;
    m_spawning = true;
    follower->SpawnInstance(instance);
    m_spawning = false;
}

void CPParticleEffect::Step(float dt)
{
    int kept = 0;
    for (int p = 0; p < m_live; ++p) {
        Particle particle = m_particles[static_cast<std::size_t>(p)];
        particle.age += dt;
        if (!(particle.age < m_settings.life))
            continue;
        particle.velocity.z -= m_settings.gravity * dt;
        particle.position = particle.position + particle.velocity * dt;
        m_particles[static_cast<std::size_t>(kept++)] = particle;
    }
    m_live = kept;
    if (m_oldest >= m_live)
        m_oldest = 0;
    CPRender* render = GetRenderImports().render;
    if (m_live == 0 || !render || !m_material)
        return;
    CPObjectPtr list;
    render->GetSceneObject(list);
    if (auto* renderList = list.As<CPRenderList>())
        renderList->AddObject(CPObjectPtr(m_object));
}
