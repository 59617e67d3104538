#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "platform/MathTypes.h"

// What the loaders and the game keep on a game object for themselves: the
// render description's text, a number, the scene file's label and colour,
// line key points, the flame to start, and the XML description with the
// name of its file. The object reads none of it but the flame and the
// description's file.
class CPObjectData {
  public:
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    std::int32_t GetNumber() const { return m_number; }
    void SetNumber(std::int32_t number) { m_number = number; }
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    std::uint32_t GetColour() const { return m_colour; }
    void SetColour(std::uint32_t colour) { m_colour = colour; }
    std::vector<Vector3>& GetPoints() { return m_points; }
    // The index of the effect manager's particle system that StartFlame
    // starts once; -1 for none.
    std::int32_t GetFlameEffect() const { return m_flameEffect; }
    void SetFlameEffect(std::int32_t index) { m_flameEffect = index; }

    // The XML description: the file name is relative to "Data\Descriptions".
    const std::string& GetDescriptionFile() const { return m_descriptionFile; }
    void SetDescriptionFile(const std::string& fileName) { m_descriptionFile = fileName; }
    TiXmlDocument& GetDescription() { return m_description; }
    const TiXmlDocument& GetDescription() const { return m_description; }

  private:
    TiXmlDocument m_description;
    std::int32_t m_flameEffect = -1;
    std::string m_text;
    std::int32_t m_number = 45;
    std::string m_descriptionFile;
    std::vector<Vector3> m_points;
    std::uint32_t m_colour = 0xFF4E4E4E;
    std::string m_label;
};
