#pragma once

#include "core/Imports.h"

class CPInputManager;
class CPInterfaceManager;
class CPMaterialLibrary;
class CPObjectRegistry;
class CPRender;

// What the screens reach of the engine's services (core/Imports.h): the
// renderer they submit to and the material library their quads and fonts
// take materials from; the registry, where a screen finds its owner script
// and the listeners of its input; the input manager, whose pointer a screen
// made active starts from; and the screens' manager, which lays out their
// text in its fonts.
struct InterfaceImports {
    CPRender* render = nullptr;
    CPMaterialLibrary* materials = nullptr;
    CPObjectRegistry* registry = nullptr;
    CPInputManager* input = nullptr;
    CPInterfaceManager* interfaces = nullptr;
};

inline const InterfaceImports& InterfaceServices() { return Imports<InterfaceImports>(); }
