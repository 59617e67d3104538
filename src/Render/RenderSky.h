#pragma once

#include <functional>
#include <string>

#include "platform/Result.h"

// The level's sky as the renderer holds it: loaded from a skyscape file and
// drawn once a frame, inside the scene: before the scene's objects, or
// behind them when it can.
class CPRenderSky {
  public:
    virtual ~CPRenderSky() = default;
    virtual HResult Load(const std::string& fileName) = 0;
    virtual HResult Render(float frameTime) = 0;
    // Whether drawing the sky registers the level's sun light, so that
    // nobody else needs to: false for a sky that did not load.
    virtual bool LightsLevel() const { return false; }

    // A sky that can be drawn behind the scene, after its opaque geometry,
    // so that the pixels that geometry covers are never shaded twice. Step
    // moves it on and sets the lights, ambient and fog the scene is drawn
    // with, before anything draws; DrawBehind then draws what that step
    // left, at the far plane as the renderer places it, and leaves the
    // depth buffer alone. Render does both at once, the sky first.
    virtual bool CanDrawBehind() const { return false; }
    virtual HResult Step(float /*frameTime*/) { return E_NOTIMPL; }
    virtual HResult DrawBehind() { return E_NOTIMPL; }
};

// Makes the sky LoadSkyscape fills; the sky subsystem installs it.
using CPSkyFactory = std::function<CPRenderSky*()>;
