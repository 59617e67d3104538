/*
 * Reads every bonus's box and gate flag once per span of the cars' step and hands the same entries
 * to each check until the cache is forgotten or the span closes.
 */
#include "game/BonusBoxes.h"

#include "core/GameObject.h"
#include "game/Bonus.h"
#include "game/TriggerBox.h"

CPBonusBoxes::Entry CPBonusBoxes::ReadEntry(const CPBonusEntry& bonus)
{
    Entry entry;
    entry.object = bonus.Get();
    entry.bonus = bonus.As<CPGameObject>();
    if (!entry.bonus)
        return entry;
    entry.box = TriggerBox(*entry.bonus);
    entry.gate = CPBonus::IsGate(*entry.bonus);
    return entry;
}

const std::vector<CPBonusBoxes::Entry>* CPBonusBoxes::Read(const std::vector<CPBonusEntry>& bonuses)
{
    if (!m_open || bonuses.size() > m_entries.capacity())
        return nullptr;
    // An equal length is taken to mean the same list, so a change in place goes unseen until
    // Forget.
    if (m_valid && m_entries.size() == bonuses.size())
        return &m_entries;
    m_entries.clear();
    for (const CPBonusEntry& bonus : bonuses)
        m_entries.push_back(ReadEntry(bonus));
    m_valid = true;
    return &m_entries;
}
