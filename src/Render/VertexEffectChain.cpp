/*
 * Owns a renderable's vertex effects. Copying clones each effect. Apply runs the first effect from
 * in to out and the rest in place on out, and Advance feeds every effect the frame time.
 */
#include "Render/VertexEffectChain.h"

#include <cstring>

#include "core/GameClock.h"

CPVertexEffectChain::CPVertexEffectChain(const CPVertexEffectChain& other)
{
    m_effects.reserve(other.m_effects.size());
    for (const auto& effect : other.m_effects)
        m_effects.push_back(effect->Clone());
}

CPVertexEffectChain& CPVertexEffectChain::operator=(const CPVertexEffectChain& other)
{
    if (this == &other)
        return *this;
    // Copy-and-swap: all cloning happens before this chain changes, and the old effects are freed
    // when copy goes out of scope.
    CPVertexEffectChain copy(other);
    m_effects.swap(copy.m_effects);
    return *this;
}

void CPVertexEffectChain::Add(std::unique_ptr<CPVertexEffect> effect)
{
    if (effect)
        m_effects.push_back(std::move(effect));
}

void CPVertexEffectChain::Apply(CPMeshVertex* out, const CPMeshVertex* in, int count)
{
    if (m_effects.empty()) {
        // memmove, because out and in may overlap; a count of zero or less copies nothing.
        if (out != in && count > 0)
            std::memmove(out, in, static_cast<std::size_t>(count) * sizeof(CPMeshVertex));
        return;
    }
    m_effects.front()->Apply(out, in, count);
    for (std::size_t i = 1; i < m_effects.size(); ++i)
        m_effects[i]->Apply(out, out, count);
}

void CPVertexEffectChain::Advance()
{
    const float dt = GetFrameTime();
    for (const auto& effect : m_effects)
        effect->Update(dt);
}

void CPVertexEffectChain::Reset()
{
    for (const auto& effect : m_effects)
        effect->Reset();
}
