#pragma once

#include "core/Imports.h"
#include "physics/ImpactSound.h"

class CPEffectManager;
class CPRender;

// What the physics reaches of the rest of the engine (core/Imports.h):
// the renderer, which is handed the level's collision mesh; the effect
// manager, which throws the sparks of a hit; and what plays the hit's sound.
// The physics world is its own (GetPhysicsWorld).
struct PhysicsImports {
    CPRender* render = nullptr;
    CPEffectManager* effects = nullptr;
    PhImpactSound impactSound = nullptr;
};

inline const PhysicsImports& GetPhysicsImports() { return Imports<PhysicsImports>(); }
