#pragma once

#include "platform/EffectParameter.h"

#include <string>

namespace platform::effect_text {

// A declared type: its name as written, its value type and its shape.
struct TypeInfo {
    std::string name;
    EffectValueType type = EffectValueType::Float;
    int rows = 1;
    int columns = 1;
};

// A number token's value: decimal or hex, with or without a type suffix.
bool ParseFloat(const std::string& text, float& value);
// Numeric types: a base name with an optional vector size or rows x columns.
bool ClassifyNumeric(const std::string& word, TypeInfo& info);
// Object types (strings, textures, samplers, shaders), in any case.
bool ClassifyObject(const std::string& word, TypeInfo& info);
bool IsTechniqueWord(const std::string& word);
// Storage and interpolation words that may come before a declaration's type.
bool IsQualifier(const std::string& word);

} // namespace platform::effect_text
