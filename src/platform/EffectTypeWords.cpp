/*
 * Turns the words of an effect-file declaration into type facts. ParseFloat gives a number token's
 * value, ClassifyNumeric and ClassifyObject fill a TypeInfo's value type and shape, and the last
 * two functions recognise technique keywords and qualifiers. Object and technique words are
 * matched after lowering their case, while numeric type names and qualifiers must match exactly.
 */
#include "platform/EffectTypeWords.h"

#include "platform/EffectTokens.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace platform::effect_text {

bool ParseFloat(const std::string& text, float& value)
{
    std::string digits = text;
    // Hex text is read as a whole number after the "0x" and then converted, so "0x10" gives 16.0.
    // A bare "0x" is too short for this path and fails on the decimal one.
    bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (hex) {
        unsigned long long integer = 0;
        auto result = std::from_chars(digits.data() + 2, digits.data() + digits.size(), integer, 16);
        value = static_cast<float>(integer);
        return result.ec == std::errc();
    }
    // Type suffixes are stripped first, so "1.5f" becomes "1.5", and the decimal text that remains
    // must then be used up completely.
    while (!digits.empty() && std::strchr("fFhHuUlL", digits.back()) != nullptr)
        digits.pop_back();
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

bool ClassifyNumeric(const std::string& word, TypeInfo& info)
{
    static const std::pair<const char*, EffectValueType> kBases[] = {
        {"bool", EffectValueType::Bool},    {"int", EffectValueType::Int},
        {"uint", EffectValueType::Int},     {"dword", EffectValueType::Int},
        {"half", EffectValueType::Float},   {"float", EffectValueType::Float},
        {"double", EffectValueType::Float},
    };
    for (const auto& [base, type] : kBases) {
        std::string_view rest(word);
        // A base that only prefixes the word with an unusable remainder moves on to the next base.
        // "float3x2" leaves "3x2", giving 3 rows and 2 columns, while "float5" fits no form and is
        // not numeric.
        if (rest.substr(0, std::strlen(base)) != base)
            continue;
        rest.remove_prefix(std::strlen(base));
        auto size = [](char c) { return c >= '1' && c <= '4'; };
        if (rest.empty()) {
            info.rows = info.columns = 1;
        } else if (rest.size() == 1 && size(rest[0])) {
            info.rows = 1;
            info.columns = rest[0] - '0';
        } else if (rest.size() == 3 && size(rest[0]) && rest[1] == 'x' && size(rest[2])) {
            info.rows = rest[0] - '0';
            info.columns = rest[2] - '0';
        } else {
            continue;
        }
        info.type = type;
        return true;
    }
    // These spellings have fixed shapes: vector is 1x4 and matrix 4x4, both float.
    if (word == "vector" || word == "matrix") {
        info.type = EffectValueType::Float;
        info.rows = word == "vector" ? 1 : 4;
        info.columns = 4;
        return true;
    }
    return false;
}

// Object types are not case sensitive in effect files.
bool ClassifyObject(const std::string& word, TypeInfo& info)
{
    std::string lower = Lower(word);
    if (lower == "string") {
        info.type = EffectValueType::String;
    } else if (lower == "texture" || lower == "texture1d" || lower == "texture2d" || lower == "texture3d" ||
               lower == "texturecube") {
        info.type = EffectValueType::Texture;
    } else if (lower == "sampler" || lower == "sampler1d" || lower == "sampler2d" || lower == "sampler3d" ||
               lower == "samplercube" || lower == "sampler_state") {
        info.type = EffectValueType::Sampler;
    } else if (lower == "vertexshader" || lower == "pixelshader") {
        info.type = EffectValueType::Shader;
    } else {
        return false;
    }
    // Rows and columns are written only on a match, so a word that is not an object type leaves
    // info unchanged.
    info.rows = info.columns = 1;
    return true;
}

bool IsTechniqueWord(const std::string& word)
{
    std::string lower = Lower(word);
    return lower == "technique" || lower == "technique9" || lower == "technique10" || lower == "technique11";
}

bool IsQualifier(const std::string& word)
{
    static const char* const kQualifiers[] = {
        "shared",       "static", "uniform", "extern",          "const",       "volatile", "row_major",
        "column_major", "inline", "precise", "nointerpolation", "groupshared", "snorm",    "unorm"};
    return std::any_of(std::begin(kQualifiers), std::end(kQualifiers),
                       [&](const char* q) { return word == q; });
}

} // namespace platform::effect_text
