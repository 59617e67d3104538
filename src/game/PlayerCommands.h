#pragma once

#include <string>
#include <string_view>

#include "core/ObjectRegistry.h"
#include "game/GameImports.h"

// Sends a command to the script object of that name; nothing without a
// registry.
inline void SendToScript(const std::string& object, std::string_view command, const std::string& params = "")
{
    if (CPObjectRegistry* registry = GetGameImports().registry)
        registry->SendCommandByName(object, command, params);
}
