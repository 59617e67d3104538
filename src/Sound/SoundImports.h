#pragma once

#include "core/Imports.h"

class CPKernel;
class CPMusic;
class CPSoundManager;

// What the sound layer reaches of the engine's services (core/Imports.h):
// the kernel, which steps the music player while a track plays; the sound
// manager, whose "slam" a hit plays; and the music player the music volume
// goes to.
struct SoundImports {
    CPKernel* kernel = nullptr;
    CPSoundManager* sounds = nullptr;
    CPMusic* music = nullptr;
};

inline const SoundImports& GetSoundImports() { return Imports<SoundImports>(); }
