#pragma once

#include <functional>
#include <vector>

class CPInterface;
class CPWindow;
struct CPMeshVertex;

// A window's rectangle on the screen's own pixels.
struct ScreenBox {
    float left, top, right, bottom;
    // Whether the point lies on it, or within `slack` pixels of it.
    bool Holds(float x, float y, float slack = 0.0f) const
    {
        return x >= left - slack && x <= right + slack && y >= top - slack && y <= bottom + slack;
    }
};

ScreenBox BoxOf(const CPWindow& window);

// Calls `visit` with the drawn vertices of each text the screen shows.
void ForEachShownText(CPInterface& screen,
                      const std::function<void(const std::vector<CPMeshVertex>&)>& visit);
