/*
 * Records the render states and the texture that an effect pass overrides, for the device to
 * consult while the pass is drawn. OnEffectPass starts the pass afresh. It takes the tex0
 * parameter's texture only when the pass was told of that texture, and it keeps each state it can
 * both name and read, up to kMaxStates. StateOr then answers from those assignments, or with the
 * device's own value when no pass is active or the pass does not name the state.
 */
#include "platform/gl/GlEffectPass.h"

#include <string>
#include <string_view>

#include "platform/Texture.h"

namespace platform {

namespace {

// The render states an effect pass of ours may name.
bool StateByName(std::string_view name, RenderState* state)
{
    static const struct {
        const char* name;
        RenderState state;
    } kNames[] = {
        {"ZEnable", RenderState::ZEnable},
        {"ZWriteEnable", RenderState::ZWriteEnable},
        {"ZFunc", RenderState::ZFunc},
        {"AlphaTestEnable", RenderState::AlphaTestEnable},
        {"AlphaRef", RenderState::AlphaRef},
        {"AlphaFunc", RenderState::AlphaFunc},
        {"AlphaBlendEnable", RenderState::AlphaBlendEnable},
        {"SrcBlend", RenderState::SrcBlend},
        {"DestBlend", RenderState::DestBlend},
        {"CullMode", RenderState::CullMode},
        {"Lighting", RenderState::Lighting},
        {"FogEnable", RenderState::FogEnable},
    };
    for (const auto& entry : kNames) {
        // Names match regardless of case; a name missing from the table gets its assignment
        // skipped.
        if (SameIgnoringCase(name, entry.name)) {
            *state = entry.state;
            return true;
        }
    }
    return false;
}

} // namespace

std::uint32_t GlEffectPass::StateOr(RenderState state, std::uint32_t deviceValue) const
{
    if (!m_active)
        return deviceValue;
    for (std::size_t i = 0; i < m_stateCount; ++i)
        if (m_states[i].state == state)
            return m_states[i].value;
    return deviceValue;
}

void GlEffectPass::OnEffectPass(const Effect& effect, const EffectPass& pass)
{
    m_active = true;
    m_texture = nullptr;
    const EffectParameter* first = effect.ParameterByName("tex0");
    if (first && first->type == EffectValueType::Texture && m_textures.count(first->texture))
        m_texture = static_cast<Texture*>(const_cast<void*>(first->texture));
    m_stateCount = 0;
    for (const auto& assignment : pass.states) {
        if (m_stateCount == kMaxStates)
            break;
        Assignment& next = m_states[m_stateCount];
        // The slot is filled before it is known to be valid, but the count grows only when both
        // name and value parse, so the next assignment overwrites a rejected one.
        if (StateByName(assignment.first, &next.state) && ReadStateValue(assignment.second, &next.value))
            ++m_stateCount;
    }
}

} // namespace platform
