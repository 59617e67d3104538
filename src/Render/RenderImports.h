#pragma once

#include "core/Imports.h"

class CPAnimatedObjectList;
class CPAnimationCache;
class CPEffectLibrary;
class CPEffectManager;
class CPKernel;
class CPMaterialLibrary;
class CPObjectRegistry;
class CPRender;
class CPTextureLibrary;

// What the render layer reaches of the engine's services (core/Imports.h):
// the renderer, which static meshes, particles, the quad tree and videos
// draw through and whose device effects and textures are made on; the
// texture, effect and material libraries that loaded files take their
// resources from; the animation cache animations list themselves in; the
// effect manager, whose emitters and prototypes particles follow; the
// object registry, which names the objects animations play on; the
// kernel, which steps a playing video; and the game's list of live
// animated objects, which each enters as it is made.
struct RenderImports {
    CPRender* render = nullptr;
    CPTextureLibrary* textures = nullptr;
    CPEffectLibrary* effectLibrary = nullptr;
    CPMaterialLibrary* materials = nullptr;
    CPAnimationCache* animations = nullptr;
    CPEffectManager* effects = nullptr;
    CPObjectRegistry* registry = nullptr;
    CPKernel* kernel = nullptr;
    CPAnimatedObjectList* animatedObjects = nullptr;
};

inline const RenderImports& GetRenderImports() { return Imports<RenderImports>(); }
