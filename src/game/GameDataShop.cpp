// The shop tables read from a text file at start-up: one item a line, its
// kind, its key and the fields of its record in the record's own order.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/Log.h"
#include "core/TextReader.h"
#include "core/Tokenizer.h"
#include "game/GameData.h"

namespace {

// The fields of one line after its kind and key, read in order. A field
// that is missing or not a number marks the whole line bad.
class FieldReader {
  public:
    // Keeps a reference to the fields, so the vector must outlive the reader; ReadPreset and
    // AddItem both keep it in scope.
    explicit FieldReader(const std::vector<std::string>& fields) : m_fields(fields) {}

    // Past the last field this returns an empty string and marks the line bad. A short line
    // therefore still reads through to defaults, and Done rejects it.
    std::string Text() { return m_next < m_fields.size() ? m_fields[m_next++] : Fail(); }
    std::int32_t Whole()
    {
        const std::string text = Text();
        char* end = nullptr;
        // errno is cleared so that only an overflow in this strtol call is seen.
        errno = 0;
        const long value = std::strtol(text.c_str(), &end, 10);
        // "12" is good. "12x" leaves end at 'x' and is bad, as is the empty text that Fail
        // returns. Where long is wider than 32 bits, the range test rejects what would not fit.
        if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
            m_good = false;
        // The value is returned even when bad; callers judge the line only through Done.
        return static_cast<std::int32_t>(value);
    }
    float Real()
    {
        const std::string text = Text();
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        // Unlike Whole, there is no range check: only text that is not wholly a number marks the
        // line bad.
        if (text.empty() || *end != '\0')
            m_good = false;
        return value;
    }
    // Every field read and every one good.
    bool Done() const { return m_good && m_next == m_fields.size(); }

  private:
    std::string Fail()
    {
        m_good = false;
        return std::string();
    }

    const std::vector<std::string>& m_fields;
    std::size_t m_next = 0;
    // Once false it stays false for the rest of the line.
    bool m_good = true;
};

// The reads follow the columns of a weapon line in order: name key, price, the numbers,
// description key, first mission. Reordering them changes which column fills which field.
CPWeaponInfo ReadWeapon(FieldReader& in)
{
    CPWeaponInfo item;
    item.nameKey = in.Text();
    item.price = in.Whole();
    item.value1 = in.Whole();
    item.groupA1 = in.Real();
    item.groupA2 = in.Whole();
    item.groupA3 = in.Real();
    item.groupB1 = in.Real();
    item.groupB2 = in.Whole();
    item.groupB3 = in.Real();
    item.value2 = in.Real();
    item.descriptionKey = in.Text();
    item.firstMission = in.Whole();
    return item;
}

CPMineInfo ReadMine(FieldReader& in)
{
    CPMineInfo item;
    item.nameKey = in.Text();
    item.price = in.Whole();
    item.value1 = in.Whole();
    item.value2 = in.Real();
    item.value3 = in.Real();
    item.value4 = in.Whole();
    item.value5 = in.Real();
    item.value6 = in.Real();
    item.value7 = in.Real();
    item.descriptionKey = in.Text();
    item.firstMission = in.Whole();
    return item;
}

CPSuperWeaponInfo ReadSuperWeapon(FieldReader& in)
{
    CPSuperWeaponInfo item;
    item.nameKey = in.Text();
    item.price = in.Whole();
    item.descriptionKey = in.Text();
    item.firstMission = in.Whole();
    return item;
}

CPPartInfo ReadPart(FieldReader& in)
{
    CPPartInfo item;
    item.nameKey = in.Text();
    item.price = in.Whole();
    item.value = in.Real();
    item.descriptionKey = in.Text();
    item.firstMission = in.Whole();
    return item;
}

CPEngineInfo ReadEngine(FieldReader& in)
{
    CPEngineInfo item;
    item.nameKey = in.Text();
    item.price = in.Whole();
    // One field per element of values, so the length of an engine line follows the array's size.
    for (float& value : item.values)
        value = in.Real();
    item.descriptionKey = in.Text();
    item.firstMission = in.Whole();
    return item;
}

// A slot of a preset: "-" leaves it empty; anything else must be an item
// the table already holds, so a preset never fits what the shop cannot
// price.
template <class Item> std::string PresetItem(FieldReader& in, const CPShopTable<Item>& table, bool& known)
{
    const std::string key = in.Text();
    if (key == "-")
        return std::string();
    // An unknown key marks the preset bad but reading goes on, so the field count is still
    // checked.
    if (!table.Find(key))
        known = false;
    return key;
}

// The eleven fields in the order of the car's configuration.
bool ReadPreset(const CPGameData& d, const std::vector<std::string>& fields, CPCarSettings& preset)
{
    // Items are looked up in the tables as they stand when this line is read, so a preset line
    // must come after the lines of the items it names.
    FieldReader in(fields);
    bool known = true;
    preset.weapon1 = PresetItem(in, d.weapons, known);
    preset.weapon2 = PresetItem(in, d.weapons, known);
    preset.weapon3 = PresetItem(in, d.weapons, known);
    preset.equipment1 = PresetItem(in, d.equipment, known);
    preset.equipment2 = PresetItem(in, d.equipment, known);
    preset.bumper = PresetItem(in, d.bumpers, known);
    preset.engine = PresetItem(in, d.engines, known);
    preset.armour = PresetItem(in, d.armour, known);
    preset.superWeapon = PresetItem(in, d.superWeapons, known);
    // The count sits between the super weapon and the mine; a negative count is rejected below.
    preset.superWeaponCount = in.Whole();
    preset.mine = PresetItem(in, d.mines, known);
    // "- - - - - - - - - 0 -" is eleven fields of empty slots and a count of 0, and is accepted.
    return known && in.Done() && preset.superWeaponCount >= 0;
}

// Reads the record and adds it only when the whole line was good.
template <class Item>
bool AddItem(CPShopTable<Item>& table, const std::string& key, const std::vector<std::string>& fields,
             Item (*read)(FieldReader&))
{
    FieldReader in(fields);
    const Item item = read(in);
    // A bad line adds nothing; the partly read item is dropped.
    if (!in.Done())
        return false;
    table.Add(key, item);
    return true;
}

} // namespace

// A preset is added whole or not at all.
bool CPGameData::AddPreset(const std::vector<std::string>& fields)
{
    CPCarSettings preset;
    if (!ReadPreset(*this, fields, preset))
        return false;
    presets.push_back(preset);
    return true;
}

bool CPGameData::LoadShop(const std::string& fileName)
{
    CPFileReader reader(fileName, false);
    if (reader.Load() != S_OK) {
        LogLine("\"" + fileName + "\" cannot be read: the shop offers nothing");
        return false;
    }
    // The text reader reads the loaded bytes in place, so reader must stay alive through the loop,
    // which it does.
    CPTextReader text(reinterpret_cast<const char*>(reader.GetData()),
                      static_cast<std::int32_t>(reader.GetDataSize()));
    bool whole = true;
    std::string line, token;
    std::vector<std::string> fields;
    while (text.GetLine(line)) {
        // Splits on spaces. The empty tokens between repeated spaces are dropped, so a run of
        // spaces separates like a single one.
        CPTokenizer tokens(line, " ", true);
        fields.clear();
        while (tokens.NextToken(token))
            if (!token.empty())
                fields.push_back(token);
        // For "mine m1 10 ...", kind is "mine", key is "m1" and the fields are the rest.
        const std::string kind = fields.empty() ? std::string() : fields[0];
        const std::string key = fields.size() > 1 ? fields[1] : std::string();
        // Removes the kind and key, so an item's first field is at index 0 for FieldReader.
        if (fields.size() > 1)
            fields.erase(fields.begin(), fields.begin() + 2);
        bool added = false;
        // Blank lines and lines of a single token have no key and are rejected and logged like bad
        // lines.
        if (key.empty())
            added = false;
        else if (kind == "weapon")
            added = AddItem(weapons, key, fields, ReadWeapon);
        else if (kind == "mine")
            added = AddItem(mines, key, fields, ReadMine);
        else if (kind == "super")
            added = AddItem(superWeapons, key, fields, ReadSuperWeapon);
        else if (kind == "bumper")
            added = AddItem(bumpers, key, fields, ReadPart);
        else if (kind == "equipment")
            added = AddItem(equipment, key, fields, ReadPart);
        else if (kind == "armour")
            added = AddItem(armour, key, fields, ReadPart);
        else if (kind == "engine")
            added = AddItem(engines, key, fields, ReadEngine);
        else if (kind == "preset")
            added = AddPreset(fields);
        // Unknown kinds also fall through to the log line.
        if (added)
            continue;
        LogLine("\"" + fileName + "\" line " + std::to_string(text.GetLineCount()) +
                " is not an item of the shop: it is skipped");
        // A bad line is skipped and the rest of the file still read; the method then returns
        // false.
        whole = false;
    }
    return whole;
}
