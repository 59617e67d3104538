/*
 * Keeps the settings as key and value objects in a sorted map and writes them as "key = text\r\n"
 * lines through a file writer. UpdateSettingsFile reads the existing file's lines first and lets
 * the store's values override them for shared keys.
 */
#include "core/Settings.h"

#include <fstream>

#include "core/FileWriter.h"
#include "core/StringUtils.h"
#include "platform/FileSystem.h"

namespace {

CPSettings* g_settings = nullptr;

} // namespace

void CPSettings::SetValue(const std::string& key, std::unique_ptr<CPSettingValue> value)
{
    // Assigning over an existing key destroys the value object it held.
    m_values[key] = std::move(value);
}

const CPSettingValue* CPSettings::GetValue(const std::string& key) const
{
    auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : found->second.get();
}

namespace {

HResult WriteLines(const std::string& fileName, const std::map<std::string, std::string>& lines)
{
    CPFileWriter writer(fileName, false);
    for (const auto& [key, text] : lines) {
        const std::string line = key + " = " + text + "\r\n";
        writer.WriteBytes(line.data(), static_cast<std::int32_t>(line.size()));
    }
    return writer.Save();
}

} // namespace

HResult CPSettings::WriteSettingsFile(const std::string& fileName) const
{
    std::map<std::string, std::string> lines;
    // A key stored with a null value is written with empty text.
    for (const auto& [key, value] : m_values)
        lines[key] = value ? value->GetText() : std::string();
    return WriteLines(fileName, lines);
}

HResult CPSettings::UpdateSettingsFile(const std::string& fileName) const
{
    std::map<std::string, std::string> lines;
    // A missing or unreadable file leaves no lines to keep, so only the store's keys are written.
    std::ifstream file(platform::ResolveWritePath(fileName), std::ios::binary);
    for (std::string line; file && std::getline(file, line);) {
        std::string key, text;
        // Lines that SplitKeyValue rejects, or that have an empty key, are dropped when the file
        // is rewritten.
        if (SplitKeyValue(line, key, text) && !key.empty())
            lines[key] = text;
    }
    for (const auto& [key, value] : m_values)
        lines[key] = value ? value->GetText() : std::string();
    return WriteLines(fileName, lines);
}

CPSettings* GetSettings() { return g_settings; }

void SetSettings(CPSettings* settings) { g_settings = settings; }
