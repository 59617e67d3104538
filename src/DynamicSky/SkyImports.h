#pragma once

#include "core/Imports.h"

class CPLevelSlot;
class CPRender;
namespace platform {
class GraphicsDevice;
} // namespace platform

// What the sky reaches of the engine's services (core/Imports.h): the
// renderer, whose states, lights and camera the sky sets and reads, and
// the device its vertex objects make their buffers, textures and effects
// on (GetSkyDevice reads it); and the level slot, which holds the level the
// sky lights (GetSkyLevel).
struct SkyImports {
    CPRender* render = nullptr;
    platform::GraphicsDevice* device = nullptr;
    CPLevelSlot* levels = nullptr;
};

inline const SkyImports& GetSkyImports() { return Imports<SkyImports>(); }
