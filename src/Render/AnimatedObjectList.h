#pragma once

#include <cstddef>
#include <vector>

class CPAnimatedObject;

// The live animated objects of one game, in the order they were made, never
// in the order of their addresses, so the events they send come in the same
// order on every run. An animated object enters the list of its render
// layer's imports as it is made and leaves it as it goes; an object made
// where no list is (a world without the hub) is in none. A list that goes
// first lets go of the objects still in it.
class CPAnimatedObjectList {
  public:
    CPAnimatedObjectList() = default;
    ~CPAnimatedObjectList();

    CPAnimatedObjectList(const CPAnimatedObjectList&) = delete;
    CPAnimatedObjectList& operator=(const CPAnimatedObjectList&) = delete;

    void Add(CPAnimatedObject* animated);
    void Remove(CPAnimatedObject* animated);
    std::size_t GetCount() const { return m_live.size(); }

    // Advances every listed object whose owner is in the running game
    // (active and shown) to the game time. The host calls it once a frame
    // before drawing: what an animation tells its listener and owner (an
    // enemy's attack, its shot) then happens whether or not the object is
    // drawn, or drawn twice.
    void Advance(double gameTime);

  private:
    std::vector<CPAnimatedObject*> m_live;
};
