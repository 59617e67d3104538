#pragma once

#include "core/Imports.h"

class CPAVIPlayer;
class CPAVIPlayer1;
class CPEffectManager;
class CPGameData;
class CPGlobalTimer;
class CPInputManager;
class CPInterfaceManager;
class CPKernel;
class CPLevel;
class CPLevelSlot;
class CPMusic;
class CPObjectRegistry;
class CPRender;
class CPRenderObjectLoader;
class CPShotManager;
class CPSoundManager;

// What the script functions reach of the engine's services (core/Imports.h):
// the game data and the level slot, which hold the progress and the level
// in play (ScriptLevel reads it); the renderer, the registry, the render
// object loader and the effect manager; the kernel and the race clock;
// input and the screens; sound, music and the two video players; and the
// weapon manager.
struct ScriptImports {
    CPGameData* gameData = nullptr;
    CPLevelSlot* levels = nullptr;
    CPRender* render = nullptr;
    CPObjectRegistry* registry = nullptr;
    CPRenderObjectLoader* loader = nullptr;
    CPEffectManager* effects = nullptr;
    CPKernel* kernel = nullptr;
    CPGlobalTimer* timer = nullptr;
    CPInputManager* input = nullptr;
    CPInterfaceManager* interfaces = nullptr;
    CPSoundManager* sounds = nullptr;
    CPMusic* music = nullptr;
    CPAVIPlayer* video = nullptr;
    CPAVIPlayer1* video1 = nullptr;
    CPShotManager* shots = nullptr;
};

inline const ScriptImports& ScriptServices() { return Imports<ScriptImports>(); }

// The level in play, as the level slot holds it; null while there is no
// slot or no level in it.
CPLevel* ScriptLevel();
