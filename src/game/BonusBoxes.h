#pragma once

#include <cstddef>
#include <vector>

#include "core/AxisBox.h"
#include "game/BonusEntry.h"

class CPGameObject;

// The race's bonus boxes as the cars' bonus checks read them, kept for the
// span of one step of the cars. Every car tests every bonus, and reading a
// bonus's boxes from its scattered object costs more than the test; within
// the span the bonuses stand still unless one of them acts on a car, so
// the boxes are read once for all the cars. Outside a span, and after a
// bonus acted, the checks read the objects themselves.
class CPBonusBoxes {
  public:
    struct Entry {
        const CPObject* object = nullptr;
        CPGameObject* bonus = nullptr;
        AxisBox box;
        bool gate = false;
    };

    // As many bonuses as the game data makes room for at load; a longer
    // list is read from the objects, so that no frame allocates.
    static constexpr std::size_t kRoom = 256;

    CPBonusBoxes() { m_entries.reserve(kRoom); }

    // The span in which only a bonus's own effect moves bonuses.
    void Open()
    {
        m_open = true;
        m_valid = false;
    }
    void Close()
    {
        m_open = false;
        m_valid = false;
    }
    // A bonus acted: the boxes are read again on the next check.
    void Forget() { m_valid = false; }

    // The entries in the list's order, read now if they are not in hand;
    // null outside a span or past the room.
    const std::vector<Entry>* Read(const std::vector<CPBonusEntry>& bonuses);

    // One entry as the objects give it now.
    static Entry ReadEntry(const CPBonusEntry& bonus);

  private:
    std::vector<Entry> m_entries;
    bool m_open = false;
    bool m_valid = false;
};
