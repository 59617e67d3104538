/*
 * Implements an effect that only reads and records: Create scans the effect text into parameters
 * and techniques, lets shared parameters join a pool, and then holds the values set on them.
 * Drawing follows the order Begin, then BeginPass and EndPass for each pass, with CommitChanges in
 * between, then End. Each pass begun is recorded and passed to the graphics device when one was
 * given. Setters check the parameter's kind and count every accepted set in setCount.
 */
#include "platform/Effect.h"

#include "platform/EffectScanner.h"
#include "platform/GraphicsDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Only the whole text counts: "True" gives 1, "0x10" gives 16 (strtoul base 0 also reads hex and
// octal), and "12px" is refused because strtoul stops before the end.
bool ReadStateValue(const std::string& text, std::uint32_t* value)
{
    if (SameIgnoringCase(text, "true") || SameIgnoringCase(text, "false")) {
        *value = SameIgnoringCase(text, "true") ? 1u : 0u;
        return true;
    }
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // If nothing was read or characters remain, *value is left untouched.
    if (end == text.c_str() || *end != '\0')
        return false;
    *value = static_cast<std::uint32_t>(number);
    return true;
}

std::unique_ptr<Effect> Effect::Create(const char* text, std::size_t size, EffectPool* pool,
                                       std::string* error, GraphicsDevice* device)
{
    EffectLayout layout;
    if (!ScanEffectText(text, size, layout, error))
        return nullptr;
    // Every shared declaration is checked against the pool before any joins
    // it, so a refused effect leaves the pool as it was.
    std::string message;
    // This first loop only asks the pool. The second loop joins, so a conflict found at the third
    // shared parameter has not already added the first two.
    for (const EffectParameter& parameter : layout.parameters) {
        if (pool && parameter.shared && !pool->Accepts(parameter, message)) {
            if (error)
                *error = "effect text " + message;
            return nullptr;
        }
    }
    std::unique_ptr<Effect> effect(new Effect());
    effect->m_device = device;
    for (EffectParameter& parameter : layout.parameters) {
        auto record = std::make_shared<EffectParameter>(std::move(parameter));
        // The record the pool returns replaces the new one. That is how a shared parameter's
        // handle becomes the same pointer in every effect of the pool.
        if (pool && record->shared)
            record = pool->Share(record);
        effect->m_parameters.push_back(std::move(record));
    }
    effect->m_techniques = std::move(layout.techniques);
    // The pointer stays valid because m_techniques is never resized after this.
    effect->m_current = effect->m_techniques.empty() ? nullptr : &effect->m_techniques.front();
    return effect;
}

EffectParameter* Effect::Parameter(std::size_t index) const
{
    return index < m_parameters.size() ? m_parameters[index].get() : nullptr;
}

EffectParameter* Effect::ParameterByName(std::string_view name) const
{
    for (const auto& parameter : m_parameters)
        if (parameter->name == name)
            return parameter.get();
    return nullptr;
}

EffectParameter* Effect::ParameterBySemantic(std::string_view semantic) const
{
    for (const auto& parameter : m_parameters)
        if (!parameter->semantic.empty() && SameIgnoringCase(parameter->semantic, semantic))
            return parameter.get();
    return nullptr;
}

const EffectTechnique* Effect::Technique(std::size_t index) const
{
    return index < m_techniques.size() ? &m_techniques[index] : nullptr;
}

const EffectTechnique* Effect::TechniqueByName(std::string_view name) const
{
    for (const EffectTechnique& technique : m_techniques)
        if (technique.name == name)
            return &technique;
    return nullptr;
}

const EffectTechnique* Effect::FindNextValidTechnique(const EffectTechnique* after) const
{
    if (m_techniques.empty())
        return nullptr;
    if (!after)
        return &m_techniques.front();
    // The position of `after` in this effect's array, so the next technique is the one at index +
    // 1.
    std::size_t index = static_cast<std::size_t>(after - m_techniques.data());
    return index + 1 < m_techniques.size() ? &m_techniques[index + 1] : nullptr;
}

HResult Effect::SetTechnique(const EffectTechnique* technique)
{
    // Only a pointer into this effect's own technique array is accepted. A technique from another
    // effect, even one with the same name, gets E_INVALIDARG.
    bool ours = technique && technique >= m_techniques.data() &&
                technique < m_techniques.data() + m_techniques.size();
    if (!ours || m_begun)
        return E_INVALIDARG;
    m_current = technique;
    return S_OK;
}

HResult Effect::StoreNumbers(EffectParameter* parameter, const float* values, std::size_t count)
{
    if (!parameter || !parameter->IsNumeric())
        return E_INVALIDARG;
    // Surplus values are ignored, and missing ones leave the old components as they were. For
    // example, three floats into a float4 change x, y and z and keep w.
    std::copy_n(values, std::min(count, parameter->values.size()), parameter->values.begin());
    // Counted even when `count` is zero, so setCount tells how many sets were made, not how many
    // values changed.
    ++parameter->setCount;
    return S_OK;
}

HResult Effect::SetBool(EffectParameter* parameter, bool value)
{
    float number = value ? 1.0f : 0.0f;
    return StoreNumbers(parameter, &number, 1);
}

HResult Effect::SetInt(EffectParameter* parameter, int value)
{
    float number = static_cast<float>(value);
    return StoreNumbers(parameter, &number, 1);
}

HResult Effect::SetFloat(EffectParameter* parameter, float value)
{
    return StoreNumbers(parameter, &value, 1);
}

HResult Effect::SetFloatArray(EffectParameter* parameter, const float* values, std::size_t count)
{
    if (!values && count > 0)
        return E_INVALIDARG;
    return StoreNumbers(parameter, values, count);
}

HResult Effect::SetVector(EffectParameter* parameter, const Vector4& value)
{
    const float numbers[4] = {value.x, value.y, value.z, value.w};
    return StoreNumbers(parameter, numbers, 4);
}

HResult Effect::SetMatrix(EffectParameter* parameter, const Matrix4& value)
{
    if (!parameter || !parameter->IsNumeric())
        return E_INVALIDARG;
    // For a float3x4 parameter this gives rows 3 and columns 4, so m[r][c] goes to values[r * 4 +
    // c]. Row 3 of the matrix and any column past 4 are dropped.
    std::size_t rows = static_cast<std::size_t>(std::min(parameter->rows, 4));
    std::size_t columns = static_cast<std::size_t>(std::min(parameter->columns, 4));
    // Nearly every matrix set is a whole float4x4, several for each draw:
    // one copy rather than a checked element at a time.
    if (rows == 4 && columns == 4 && parameter->values.size() >= 16) {
        // Copies the 16 floats starting at m[0][0] in one step.
        std::copy(&value.m[0][0], &value.m[0][0] + 16, parameter->values.data());
        ++parameter->setCount;
        return S_OK;
    }
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns && r * columns + c < parameter->values.size(); ++c)
            parameter->values[r * columns + c] = value.m[r][c];
    ++parameter->setCount;
    return S_OK;
}

HResult Effect::SetString(EffectParameter* parameter, const std::string& value)
{
    if (!parameter || parameter->type != EffectValueType::String)
        return E_INVALIDARG;
    parameter->text = value;
    ++parameter->setCount;
    return S_OK;
}

HResult Effect::SetTexture(EffectParameter* parameter, const void* texture)
{
    if (!parameter || parameter->type != EffectValueType::Texture)
        return E_INVALIDARG;
    parameter->texture = texture;
    ++parameter->setCount;
    return S_OK;
}

HResult Effect::Begin(unsigned* passes)
{
    if (!m_current || m_begun)
        return E_FAIL;
    m_begun = true;
    // Whether recording happens is decided once per Begin, by whether the device reads effect
    // values. Without a device, passes are always recorded.
    m_recordPasses = !m_device || m_device->ReadsEffectValues();
    m_passCount = static_cast<unsigned>(m_current->passes.size());
    if (passes)
        *passes = m_passCount;
    return S_OK;
}

void Effect::DropOldestPassRecords()
{
    // Removes the oldest 32 records (half of 64). BeginPass calls this only when 64 are held, so
    // the erase never runs past the end.
    m_drawn.erase(m_drawn.begin(), m_drawn.begin() + kPassRecordLimit / 2);
}

HResult Effect::CommitChanges()
{
    if (!m_inPass)
        return E_FAIL;
    // The count goes to the latest record, which is the open pass while recording is on.
    if (m_recordPasses && !m_drawn.empty())
        ++m_drawn.back().commits;
    // The device is told about the open pass again, so it picks up the values set since BeginPass.
    if (m_device)
        m_device->BeginEffectPass(*this, m_current->passes[m_pass]);
    return S_OK;
}

HResult Effect::End()
{
    if (!m_begun)
        return E_FAIL;
    m_begun = false;
    // A pass left open is closed here as well, so the device still gets its EndEffectPass.
    if (m_inPass && m_device)
        m_device->EndEffectPass();
    m_inPass = false;
    return S_OK;
}

} // namespace platform
