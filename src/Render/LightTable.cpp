#include "Render/LightTable.h"

using namespace platform;

namespace {

// A light of the table as the device gets it. The lamps of a scene shine by
// the light coefficient, which the scripts turn up at night; the sun and the
// sky's light stay as the sky sets them.
Light ScaledByCoefficient(const Light& light, float coefficient)
{
    Light scaled = light;
    if (light.type == LightType::Directional || coefficient == 1.0f)
        return scaled;
    for (ColorValue* colour : {&scaled.diffuse, &scaled.specular, &scaled.ambient}) {
        colour->r *= coefficient;
        colour->g *= coefficient;
        colour->b *= coefficient;
    }
    return scaled;
}

} // namespace

bool CPLightTable::Add(const Light& light)
{
    if (m_count >= kMaxLights)
        return false;
    m_lights[m_count++] = light;
    return true;
}

void CPLightTable::Apply(GraphicsDevice* device, float coefficient)
{
    m_applied = true;
    if (device) {
        std::int32_t i = 0;
        for (; i < m_count; ++i) {
            device->SetLight(i, ScaledByCoefficient(m_lights[i], coefficient));
            if (m_lights[i].type == LightType::Directional)
                m_mainLight = m_lights[i];
            device->LightEnable(i, true);
        }
        for (; i < kMaxLights; ++i)
            device->LightEnable(i, false);
    }
    m_count = 0;
}
